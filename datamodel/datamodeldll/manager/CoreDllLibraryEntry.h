// The data-model library's entry point and module handle: what the library does when a process
// loads it and when a thread that used it ends.
#pragma once

#include "tlmwin/types.h"

/// The body of the library's entry point: process attach keeps the module handle and sets the
/// loaded flag, thread detach frees the thread's per-thread storage, every other reason does
/// nothing. Always TRUE.
BOOL CoreDllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);

/// The library's own module handle (its folder and resources), null before process attach.
HINSTANCE GetCoreDllModuleHandle();
/// Whether the library's entry point has seen the process attach (the delay loader is told too).
bool IsCoreDllLoaded();
