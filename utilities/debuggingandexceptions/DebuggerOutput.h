// DebuggerOutput: what the debug-message facility asks of a debugger and the speaker, on Linux:
// whether a tracer is attached, debugger text (written to stderr), and the default beep.
#pragma once

#include "tlmwin/types.h"

/// Stand-ins for the debugger calls of the debug-message facility. Nothing here throws.
class DebuggerOutput {
 public:
  /// True when a tracer (a debugger) is attached to the process.
  static bool IsDebuggerAttached();
  /// Writes `text` in UTF-8 to stderr, the debugger's channel here, with one write call, so that
  /// texts of several threads do not mix.
  static void Write(WCHAR const* text);
  /// Sounds the default beep: the bell character, only when stderr is a terminal.
  static void Beep();
};
