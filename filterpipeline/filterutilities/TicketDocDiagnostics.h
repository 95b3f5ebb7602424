// The print-ticket document library's exported diagnostics: debugger messages with a bounded
// buffer, and the conversions of Win32 and GDI+ errors to HRESULTs.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "tlmwin/gdiplus.h"
#include "tlmwin/types.h"

/// Formats into at most `maximumLength` characters and writes the text to the debugger output.
/// 0 (nothing written) for a null format, a length of 0 or a buffer count (length + 1, in 32
/// bits) of 0 or above 0x7FFFFFFF, and when the buffer cannot be allocated; longer output is cut,
/// still written, and answered 0; otherwise nonzero.
int RealDebugMessage(std::uint32_t maximumLength, const char* format, va_list arguments);
/// RealDebugMessage with a maximum of 32768 characters.
int DbgPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The thread's last Win32 error as an HRESULT: 0 or less unchanged, else 0x80070000 | low 16 bits.
HRESULT GetLastErrorAsHResult();
/// The HRESULT of a GDI+ status; E_FAIL for every status without one of its own.
HRESULT GetGDIStatusErrorAsHResult(Gdiplus::Status status);
