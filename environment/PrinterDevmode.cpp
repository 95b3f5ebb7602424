// Printer: the printer's print processor, its raw default DEVMODEs and the clearing of the
// plug-in's per-user DEVMODE caches.
#include <cstddef>
#include <vector>

#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "Printer.h"
#include "RegistryKey.h"
#include "RevertToPrinterSelfWrapper.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kSourceFile[] = u"environment\\printer";
constexpr int kCacheAttempts = 10;
constexpr DWORD kCacheRetryPause = 100;
constexpr WCHAR kContentionNote[] =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or failure and the "
    u"driver will automatically recover.";

CXString EmptyMessage() { return CXString(); }

[[noreturn]] void ThrowPrinterFailure(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionPrinterFailure", &GetExceptionPrinterFailure, kSourceFile, line, function,
                        EmptyMessage);
}

bool IsIeProtectedModeProcess() {
  OperatingSystem system;
  return system.IsIeProtectedModeProcess();
}

// The per-user "MergedDms" key of the printer.
CXString MergedDmsPath(CXString const& printerName, HANDLE handle) {
  return User::GetUserBasePathFromRegistry(true) +
         TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName, handle) + u"\\MergedDms";
}

}  // namespace

// ---- Print processors -----------------------------------------------------------------------

bool Printer::IsPrintProcessorInstalled(CXString const& name) {
  DWORD needed = 0;
  DWORD count = 0;
  ::EnumPrintProcessorsW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed, 0);
  if (!::EnumPrintProcessorsW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  if (static_cast<size_t>(count) * sizeof(PRINTPROCESSOR_INFO_1W) > buffer.size()) return false;
  auto* processors = reinterpret_cast<PRINTPROCESSOR_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (processors[i].pName && name.CompareNoCase(processors[i].pName) == 0) return true;
  return false;
}

bool Printer::GetPrintProcessorName(HANDLE handle, CXString& name) {
  name.Empty();
  try {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(handle, 2));
    if (!info || !info->pPrintProcessor) return false;
    name = info->pPrintProcessor;
    return true;
  } catch (ExceptionPrinterFailure const&) {
    name.Empty();
    return false;
  }
}

bool Printer::GetPrintProcessorName(CXString const& printerName, CXString& name) {
  name.Empty();
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(printerName)), &handle, nullptr) ||
      !IsValidHandle(handle))
    return false;
  bool read = GetPrintProcessorName(handle, name);
  ::ClosePrinter(handle);
  return read;
}

bool Printer::GetPrintProcessorName(CXString& name) { return GetPrintProcessorName(m_hPrinter, name); }

bool Printer::SetPrintProcessorName(HANDLE handle, CXString const& name) {
  try {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(handle, 2));
    if (!info) return false;
    if (info->pServerName && *info->pServerName) return false;  // a connection keeps its server's processor
    info->pPrintProcessor = const_cast<LPWSTR>(static_cast<LPCWSTR>(name));
    if (::SetPrinterW(handle, 2, GetPrinterInfoPtr(), 0)) return true;

    // The handle may lack the right to administer the printer: try once with all access.
    Printer administrator;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE allAccess = administrator.CreateHandle(handle, &defaults);
    return ::SetPrinterW(allAccess, 2, GetPrinterInfoPtr(), 0) != FALSE;
  } catch (ExceptionPrinterFailure const&) {
    return false;
  }
}

bool Printer::SetPrintProcessorName(CXString const& printerName, CXString const& name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(printerName)), &handle, &defaults) ||
      !IsValidHandle(handle))
    return false;
  bool done = SetPrintProcessorName(handle, name);
  ::ClosePrinter(handle);
  return done;
}

bool Printer::SetPrintProcessorName(CXString const& name) { return SetPrintProcessorName(m_hPrinter, name); }

bool Printer::IsUsingTalmoOrlenthPrintProcessor(HANDLE handle) {
  CXString name;
  return GetPrintProcessorName(handle, name) && name.CompareNoCase(u"TalmoV5Print") == 0;
}

bool Printer::IsUsingWinPrintPrintProcessor(HANDLE handle) {
  CXString name;
  return GetPrintProcessorName(handle, name) && name.CompareNoCase(u"winprint") == 0;
}

bool Printer::IsUsingMs_XpsPrintProcessor(HANDLE handle) {
  CXString name;
  return GetPrintProcessorName(handle, name) && name.CompareNoCase(u"MS_XPS") == 0;
}

// ---- Default DEVMODEs -----------------------------------------------------------------------

ByteBuffer Printer::CopyDevmodeOfLevel(HANDLE handle, DWORD level, bool& found) {
  found = false;
  Printer printer(handle);
  BYTE* info = printer.GetPrinterInfo(handle, level);
  if (!info) return ByteBuffer();
  // Levels 8 and 9 hold one DEVMODE pointer, both with the same layout.
  DEVMODEW* devmode = reinterpret_cast<PRINTER_INFO_8W*>(info)->pDevMode;
  if (!devmode) return ByteBuffer();
  found = true;

  int const zeroLine = level == 9 ? 454 : 417;
  WCHAR const* function = level == 9 ? u"Printer::GetRawUserDefaultDevmode" : u"Printer::GetRawSystemDefaultDevmode";
  // The DEVMODE and everything its size fields claim must lie inside what the spooler returned.
  BYTE const* start = reinterpret_cast<BYTE const*>(devmode);
  BYTE const* end = info + printer.GetPrinterInfoSize();
  if (start < info || start >= end) ThrowPrinterFailure(function, zeroLine);
  size_t available = static_cast<size_t>(end - start);
  if (available < offsetof(DEVMODEW, dmFields)) ThrowPrinterFailure(function, zeroLine);
  size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
  if (size == 0 || size > available) ThrowPrinterFailure(function, zeroLine);
  return ByteBuffer(start, static_cast<DWORD>(size));
}

ByteBuffer Printer::GetRawSystemDefaultDevmode(HANDLE handle) {
  bool found = false;
  ByteBuffer devmode = CopyDevmodeOfLevel(handle, 8, found);
  if (!found) ThrowPrinterFailure(u"Printer::GetRawSystemDefaultDevmode", 411);
  return devmode;
}

ByteBuffer Printer::GetRawUserDefaultDevmode(HANDLE handle) {
  bool found = false;
  ByteBuffer devmode = CopyDevmodeOfLevel(handle, 9, found);
  if (!found) return GetRawSystemDefaultDevmode(handle);
  return devmode;
}

// ---- DEVMODE caches -------------------------------------------------------------------------

bool Printer::DeleteMergedDmsSubkey(LPCWSTR subkey, bool stampClearing, int noteLine) {
  CXString printerName;
  GetPrinterName(m_hPrinter, printerName);
  CXString path = MergedDmsPath(printerName, m_hPrinter);

  for (int attempt = 0; attempt < kCacheAttempts; ++attempt) {
    try {
      RegistryKey hkcu(HKEY_CURRENT_USER, false);
      RegistryKey key = RegistryKey::CreateRegistryKey(hkcu, path, KEY_ALL_ACCESS, false);
      LSTATUS deleted = key.DeleteKeyAndSubkeys(subkey);
      if (stampClearing) {
        // The stamp is a note for later readers; a refused write does not fail the clearing.
        try {
          key.SetLongValue(u"1stLevelLastTimeCleared", static_cast<long>(::GetTickCount()));
        } catch (ExceptionRegistryRequest const&) {
        }
      }
      if (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) return true;
    } catch (TalmoException const& failure) {
      TalmoException::DisplayExceptionMessage(false, true, &failure, CXString(kSourceFile), noteLine,
                                              CXString(u"Printer::ClearDevmodeCache"),
                                              &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                              CXString(), CXString(kContentionNote));
    }
    ::Sleep(kCacheRetryPause);
  }
  return false;
}

bool Printer::ClearDevmode1stLevelCache() {
  try {
    if (RegistryKey::IsHkcuRegistryHiveHkuDotDefault() || IsIeProtectedModeProcess()) return false;
    if (!RegistryKey::DoesThreadHavePermissiontoWriteToHkcu()) return false;
    return DeleteMergedDmsSubkey(u"1stLevel", true, 3190);
  } catch (TalmoException const&) {
    return false;
  }
}

bool Printer::ClearDevmodeMergeCache() {
  try {
    if (IsIeProtectedModeProcess()) return false;
    RevertToPrinterSelfWrapper revert;
    revert.RemoveImpersonationToken();
    bool cleared = false;
    if (RegistryKey::DoesThreadHavePermissiontoWriteToHkcu()) {
      cleared = DeleteMergedDmsSubkey(u"2ndLevel", false, 3261);
      ClearDevmode1stLevelCache();
    }
    revert.RestoreImpersonationToken();
    return cleared;
  } catch (TalmoException const&) {
    return false;
  }
}
