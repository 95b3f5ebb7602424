// Print processors: EnumPrintProcessorsW, EnumPrintProcessorDatatypesW, GetPrintProcessorDirectoryW.
#include "spooler/PrintProcessorList.h"

#include <iterator>

#include "spooler/ApiGuard.h"
#include "spooler/InfoPacker.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

constexpr const char16_t* kDatatypes[] = {u"RAW", u"NT EMF 1.008", u"TEXT", u"XPS2GDI"};

std::vector<std::u16string> InstalledPrintProcessors() {
  return RegKey::Open(HKEY_LOCAL_MACHINE, kPrintProcessorsKey).SubkeyNames();
}

BOOL PackNames(const std::vector<std::u16string>& names, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned) {
  if (!StartCount(returned)) return FALSE;
  return PackEntries(buffer, size, needed, returned, names.size(), [&](InfoPacker& p) {
    for (const auto& name : names) {
      auto* info = p.Fixed<PRINTPROCESSOR_INFO_1W>();
      LPWSTR text = p.String(name);
      if (info) info->pName = text;
    }
  });
}

// The checks both list calls make first; false with the error set. A null count is refused only
// when the answer is packed, after these.
bool CheckListCall(LPWSTR server, LPWSTR environment, DWORD level, LPDWORD returned) {
  if (returned) *returned = 0;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  return CheckServerAndEnvironment(server, environment) && RequireSpoolerReady();
}

}  // namespace

bool IsInstalledPrintProcessor(const std::u16string& name) {
  for (const auto& installed : InstalledPrintProcessors())
    if (SameName(installed, name)) return true;
  return false;
}

bool IsKnownDatatype(const std::u16string& datatype) {
  for (const char16_t* known : kDatatypes)
    if (SameName(datatype, known)) return true;
  return false;
}

}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;

BOOL EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded([&]() -> BOOL {
    if (!CheckListCall(pName, pEnvironment, Level, pcReturned)) return FALSE;
    return PackNames(InstalledPrintProcessors(), pPrintProcessorInfo, cbBuf, pcbNeeded, pcReturned);
  });
}

BOOL EnumPrintProcessorDatatypesW(LPWSTR pName, LPWSTR pPrintProcessorName, DWORD Level, LPBYTE pDatatypes,
                                  DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded([&]() -> BOOL {
    if (!CheckListCall(pName, nullptr, Level, pcReturned)) return FALSE;
    if (!pPrintProcessorName || !IsInstalledPrintProcessor(Text(pPrintProcessorName))) {
      SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
      return FALSE;
    }
    return PackNames(std::vector<std::u16string>(std::begin(kDatatypes), std::end(kDatatypes)), pDatatypes, cbBuf,
                     pcbNeeded, pcReturned);
  });
}

BOOL GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded) {
  return AnswerFolder(pName, pEnvironment, Level, pPrintProcessorInfo, cbBuf, pcbNeeded, kPrintProcessorDirectory);
}
