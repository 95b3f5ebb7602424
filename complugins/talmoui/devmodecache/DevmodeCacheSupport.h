// Helpers shared by the two DEVMODE cache levels: the per-user registry paths of a printer's
// caches, the contention report of a failed cache operation and ASCII formatting.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

namespace DevmodeCacheSupport {

/// The printer's name from its handle (empty when it cannot be read). A handle's printer keeps its
/// name while the handle is open (printers are not renamed) and the platform gives no closed
/// handle's value to another, so a name once read is remembered for the handle.
CXString PrinterNameOf(HANDLE printer);
/// "MergedDms" of the printer below the user base path (relative to HKEY_CURRENT_USER).
CXString MergedDmsPath(CXString const& printerName, HANDLE printer);
/// Whether this process runs in the browser's protected mode. A process does not leave or enter
/// that mode during its life, so the answer is asked once (the check loads a system library).
bool IsProtectedModeProcess();
/// The printf-style text of an ASCII format.
CXString Format(char const* format, ...) __attribute__((format(printf, 1, 2)));
/// The narrow form of an ASCII text.
std::string Narrow(CXString const& text);
/// Hands a caught cache failure to the display decision, suppressed: contention is expected.
void ReportContention(std::exception const* failure, WCHAR const* function, int line, WCHAR const* note);
/// Whether the failure's message mentions `code` (a hexadecimal error number such as "0x3fa").
bool FailureMentions(std::exception const& failure, char const* code);
/// The calling application's file name stored in a DEVMODE's private part (empty without one).
CXString StoredApplicationOf(ByteBuffer const& devmode);
/// Whether the DEVMODE's private part holds a non-empty attribute state.
bool HasAttributeState(DEVMODEW const* devmode);
/// dmSize + dmDriverExtra.
DWORD FullSizeOf(DEVMODEW const* devmode);

}  // namespace DevmodeCacheSupport
