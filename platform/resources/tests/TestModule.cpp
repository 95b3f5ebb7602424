// A small library whose resources the resource tests read.
#include "tlmwin/types.h"

/// Answers a fixed number, so that the library has code of its own beside its resources.
TLM_API int ResourceTestModuleAnswer() { return 42; }
