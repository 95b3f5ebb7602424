// The base library's entry point and module handle: what the library does when a process loads
// it and when a thread that used it ends.
#pragma once

#include "tlmwin/types.h"

/// The body of the library's entry point: process attach records the module handle, thread
/// detach frees the thread's per-thread storage, every other reason does nothing. Only the low
/// 16 bits of the reason count. Always TRUE.
BOOL UtilitiesDllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);

/// The base library's own module handle, recorded at process attach (null before).
HINSTANCE GetUtilitiesDllModuleHandle();
