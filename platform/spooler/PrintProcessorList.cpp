// Print processors: EnumPrintProcessorsW, EnumPrintProcessorDatatypesW, GetPrintProcessorDirectoryW.
#include "spooler/PrintProcessorList.h"

#include <cstring>
#include <iterator>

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
  if (!returned) {
    SetLastError(RPC_X_NULL_REF_POINTER);
    return FALSE;
  }
  *returned = 0;
  BOOL ok = PackAnswer(buffer, size, needed, [&](InfoPacker& p) {
    for (const auto& name : names) {
      auto* info = p.Fixed<PRINTPROCESSOR_INFO_1W>();
      LPWSTR text = p.String(name);
      if (info) info->pName = text;
    }
  });
  if (ok) *returned = static_cast<DWORD>(names.size());
  return ok;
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
  try {
    if (pcReturned) *pcReturned = 0;
    if (Level != 1) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!CheckServerAndEnvironment(pName, pEnvironment)) return FALSE;
    if (!EnsureSpoolerReady()) {
      SetLastError(ERROR_NOT_READY);
      return FALSE;
    }
    return PackNames(InstalledPrintProcessors(), pPrintProcessorInfo, cbBuf, pcbNeeded, pcReturned);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL EnumPrintProcessorDatatypesW(LPWSTR pName, LPWSTR pPrintProcessorName, DWORD Level, LPBYTE pDatatypes,
                                  DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  try {
    if (pcReturned) *pcReturned = 0;
    if (Level != 1) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!CheckServerAndEnvironment(pName, nullptr)) return FALSE;
    if (!EnsureSpoolerReady()) {
      SetLastError(ERROR_NOT_READY);
      return FALSE;
    }
    if (!pPrintProcessorName || !IsInstalledPrintProcessor(std::u16string(tlm::platform::View16(pPrintProcessorName)))) {
      SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
      return FALSE;
    }
    return PackNames(std::vector<std::u16string>(std::begin(kDatatypes), std::end(kDatatypes)), pDatatypes, cbBuf,
                     pcbNeeded, pcReturned);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded) {
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!CheckServerAndEnvironment(pName, pEnvironment)) return FALSE;
  if (!pcbNeeded) {
    SetLastError(RPC_X_NULL_REF_POINTER);
    return FALSE;
  }
  EnsureSpoolerReady();
  const std::u16string folder = kPrintProcessorDirectory;
  *pcbNeeded = static_cast<DWORD>((folder.size() + 1) * 2);
  if (!pPrintProcessorInfo || cbBuf < *pcbNeeded) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pPrintProcessorInfo, folder.c_str(), *pcbNeeded);
  return TRUE;
}
