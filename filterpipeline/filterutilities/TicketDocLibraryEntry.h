// The print-ticket document library's entry point and the state it records when the process
// attaches the library: its module handle and the attached flag its delay loader reads.
#pragma once

#include "tlmwin/types.h"

/// The entry point: for the process attach (1) records the module handle, sets the attached flag
/// and lets the delay loader act; every other reason does nothing. Always TRUE.
BOOL TicketDocEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);

/// The library's own module handle; null before the process attach.
HINSTANCE GetTicketDocModuleHandle();
/// Whether the process attach was seen.
bool IsTicketDocAttached();
