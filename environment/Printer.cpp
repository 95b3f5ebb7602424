// Printer: handles, the printer-information reader, the port cache, the handle test and the
// directory republication.
#include "Printer.h"

#include <cstring>

#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "LibraryAttach.h"
#include "PrintDriver.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"
#include "tlmwin/security.h"

namespace {

constexpr WCHAR kSourceFile[] = u"environment\\printer";
constexpr DWORD kNoLevel = 0xFFFFFFFFu;

HANDLE NoHandle() { return INVALID_HANDLE_VALUE; }

CXString EmptyMessage() { return CXString(); }

[[noreturn]] void ThrowPrinterFailure(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionPrinterFailure", &GetExceptionPrinterFailure, kSourceFile, line, function,
                        EmptyMessage);
}

LPWSTR Writable(CXString const& text) { return const_cast<LPWSTR>(static_cast<LPCWSTR>(text)); }

CXString TextOf(LPCWSTR text) { return text ? CXString(text) : CXString(); }

}  // namespace

std::map<CXString, CXString> Printer::m_PortCaches;
CriticalResource Printer::m_scPortCachesResource(u"PrinterPortCaches");

// ---- Construction ---------------------------------------------------------------------------

Printer::Printer() : m_hPrinter(NoHandle()), m_ownsHandle(false), m_infoLevel(kNoLevel), m_dataType(kNoLevel) {}

Printer::Printer(HANDLE handle) : m_hPrinter(handle), m_ownsHandle(false), m_infoLevel(kNoLevel), m_dataType(kNoLevel) {}

Printer::Printer(CXString const& printerName, bool allAccess)
    : m_hPrinter(NoHandle()), m_ownsHandle(false), m_infoLevel(kNoLevel), m_dataType(kNoLevel) {
  if (allAccess) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    CreateHandle(printerName, &defaults);
  } else {
    CreateHandle(printerName, nullptr);
  }
}

Printer::~Printer() { ClosePrinterHandleIfOwned(); }

// ---- Handles --------------------------------------------------------------------------------

bool Printer::IsValidHandle(HANDLE handle) { return handle != nullptr && handle != NoHandle(); }

bool Printer::IsValidHandle() const { return IsValidHandle(m_hPrinter); }

HANDLE Printer::CreateHandle(CXString const& printerName, PRINTER_DEFAULTSW* defaults) {
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(Writable(printerName), &handle, defaults) || !IsValidHandle(handle))
    ThrowPrinterFailure(u"Printer::CreateHandle", 161);
  ClosePrinterHandleIfOwned();
  m_hPrinter = handle;
  m_ownsHandle = true;
  return handle;
}

HANDLE Printer::CreateHandle(CXString const& printerName) { return CreateHandle(printerName, nullptr); }

HANDLE Printer::CreateAllAccessHandle(CXString const& printerName) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return CreateHandle(printerName, &defaults);
}

HANDLE Printer::CreateHandle(HANDLE handle, PRINTER_DEFAULTSW* defaults) {
  if (m_ownsHandle && handle == m_hPrinter) ThrowPrinterFailure(u"Printer::CreateHandle", 179);
  CXString name;
  if (!GetPrinterName(handle, name)) ThrowPrinterFailure(u"Printer::CreateHandle", 191);
  return CreateHandle(name, defaults);
}

HANDLE Printer::CreateAllAccessHandle(HANDLE handle) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return CreateHandle(handle, &defaults);
}

HANDLE Printer::CreateGreatestAccessHandleAllowed(CXString const& printerName) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(Writable(printerName), &handle, &defaults) || !IsValidHandle(handle)) {
    handle = nullptr;
    if (!::OpenPrinterW(Writable(printerName), &handle, nullptr) || !IsValidHandle(handle))
      ThrowPrinterFailure(u"Printer::CreateGreatestAccessHandleAllowed", 129);
  }
  ClosePrinterHandleIfOwned();
  m_hPrinter = handle;
  m_ownsHandle = true;
  return handle;
}

HANDLE Printer::TryToCreateHandle(CXString const& printerName, PRINTER_DEFAULTSW* defaults) {
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(Writable(printerName), &handle, defaults) || !IsValidHandle(handle)) return NoHandle();
  ClosePrinterHandleIfOwned();
  m_hPrinter = handle;
  m_ownsHandle = true;
  return handle;
}

void Printer::SetPrinterHandle(HANDLE handle, bool takeOwnership) {
  ClosePrinterHandleIfOwned();
  m_hPrinter = handle;
  m_ownsHandle = takeOwnership;
}

HANDLE Printer::GetPrinterHandle(bool release) {
  if (!IsValidHandle()) return NoHandle();
  if (release) m_ownsHandle = false;
  return m_hPrinter;
}

bool Printer::ClosePrinterHandleIfOwned() {
  bool owned = m_ownsHandle;
  if (m_ownsHandle && IsValidHandle() && ::ClosePrinter(m_hPrinter)) {
    m_hPrinter = NoHandle();
    m_ownsHandle = false;
  }
  return owned;
}

// ---- Printer information --------------------------------------------------------------------

void Printer::ClearPrinterInfo() {
  m_infoLevel = kNoLevel;
  if (!m_info.empty()) m_info.clear();
}

BYTE* Printer::GetPrinterInfo(HANDLE handle, DWORD level) {
  if (!IsValidHandle(handle)) return nullptr;
  ClearPrinterInfo();

  DWORD needed = 0;
  if (!::GetPrinterW(handle, level, nullptr, 0, &needed) && needed == 0) {
    if (level == 5 && ::GetLastError() == ERROR_INVALID_LEVEL) return GetPrinterInfo2AndConvertToPrinterInfo5(handle);
    return nullptr;
  }
  if (needed == 0) return nullptr;

  m_info.assign(needed, 0);
  if (!::GetPrinterW(handle, level, m_info.data(), static_cast<DWORD>(m_info.size()), &needed)) {
    // The information grew between the two calls: one last read with the size named now.
    m_info.assign(needed, 0);
    if (needed == 0 || !::GetPrinterW(handle, level, m_info.data(), static_cast<DWORD>(m_info.size()), &needed)) {
      // A structure the spooler did not fill is no information: its pointers would be null or stale.
      DWORD error = ::GetLastError();
      ClearPrinterInfo();
      ::SetLastError(error);
      return nullptr;
    }
  }
  ::SetLastError(0);
  m_infoLevel = level;
  return m_info.data();
}

BYTE* Printer::GetPrinterInfo2AndConvertToPrinterInfo5(HANDLE handle) {
  ClearPrinterInfo();
  DWORD needed = 0;
  ::GetPrinterW(handle, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return nullptr;
  m_info.assign(needed, 0);
  if (!::GetPrinterW(handle, 2, m_info.data(), static_cast<DWORD>(m_info.size()), &needed)) {
    DWORD error = ::GetLastError();
    ClearPrinterInfo();
    ::SetLastError(error);
    return nullptr;
  }
  ::SetLastError(0);

  PRINTER_INFO_2W level2;
  std::memcpy(&level2, m_info.data(), sizeof(level2));
  PRINTER_INFO_5W level5{};
  level5.pPrinterName = level2.pPrinterName;
  level5.pPortName = level2.pPortName;
  level5.Attributes = level2.Attributes;
  level5.DeviceNotSelectedTimeout = 0;
  level5.TransmissionRetryTimeout = 0;
  std::memcpy(m_info.data(), &level5, sizeof(level5));
  m_infoLevel = 5;
  return m_info.data();
}

BYTE* Printer::GetPrinterInfo(CXString const& printerName, DWORD level) {
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(Writable(printerName), &handle, nullptr) || !IsValidHandle(handle)) return nullptr;
  BYTE* info = GetPrinterInfo(handle, level);
  DWORD error = ::GetLastError();
  ::ClosePrinter(handle);
  ::SetLastError(error);
  return info;
}

BYTE* Printer::GetPrinterInfo(DWORD level) { return GetPrinterInfo(m_hPrinter, level); }

BYTE* Printer::GetPrinterInfoPtr() { return m_info.empty() ? nullptr : m_info.data(); }

DWORD Printer::GetPrinterInfoSize() const { return static_cast<DWORD>(m_info.size()); }

DWORD Printer::GetPrinterInfoLevel() const { return m_infoLevel; }

bool Printer::GetPrinterName(HANDLE handle, CXString& name) {
  name.Empty();
  auto* info = reinterpret_cast<PRINTER_INFO_4W*>(GetPrinterInfo(handle, 4));
  if (!info || !info->pPrinterName) return false;
  name = info->pPrinterName;
  return true;
}

bool Printer::GetPrinterName(CXString& name) { return GetPrinterName(m_hPrinter, name); }

bool Printer::GetPrintDriverName(HANDLE handle, CXString& name) {
  name.Empty();
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(handle, 2));
  if (!info || !info->pDriverName) return false;
  name = info->pDriverName;
  return true;
}

bool Printer::GetPrintDriverName(CXString& name) { return GetPrintDriverName(m_hPrinter, name); }

bool Printer::GetShareName(HANDLE handle, CXString& name) {
  name.Empty();
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(handle, 2));
  if (!info || !info->pShareName) return false;
  name = info->pShareName;
  return true;
}

bool Printer::GetShareName(CXString& name) { return GetShareName(m_hPrinter, name); }

bool Printer::GetPrinterNameInStandardFormForUseAsRegKey(CXString& name) {
  CXString printerName;
  bool read = GetPrinterName(m_hPrinter, printerName);
  name = TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName, m_hPrinter);
  return read;
}

bool Printer::GetPrinterPort(HANDLE handle, CXString& port) {
  port.Empty();
  CXString name;
  GetPrinterName(handle, name);

  OwnedCriticalResource lock(m_scPortCachesResource, __FILE__, __LINE__);
  // Without a name there is no key: caching under the empty name would hand this printer's port
  // to every later printer whose name cannot be read.
  if (!name.IsEmpty()) {
    auto hit = m_PortCaches.find(name);
    if (hit != m_PortCaches.end()) port = hit->second;
  }
  if (port.IsEmpty()) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(handle, 2));
    if (info) {
      port = TextOf(info->pPortName);
      if (!name.IsEmpty()) m_PortCaches[name] = port;
    }
  }
  return !port.IsEmpty();
}

bool Printer::GetPrinterPort(CXString& port) { return GetPrinterPort(m_hPrinter, port); }

CXString Printer::GetServerName(HANDLE handle) {
  try {
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(GetPrinterInfo(handle, 4));
    if (info) return TextOf(info->pServerName);
  } catch (ExceptionPrinterFailure const&) {
  }
  return CXString();
}

CXString Printer::GetServerName() { return GetServerName(m_hPrinter); }

bool Printer::IsRemotePrinterConnection(HANDLE handle) { return !GetServerName(handle).IsEmpty(); }

bool Printer::IsRemotePrinterConnection(CXString const& printerName) {
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(Writable(printerName), &handle, nullptr) || !IsValidHandle(handle)) return false;
  bool remote = IsRemotePrinterConnection(handle);
  ::ClosePrinter(handle);
  return remote;
}

bool Printer::IsRemotePrinterConnection() { return IsRemotePrinterConnection(m_hPrinter); }

bool Printer::IsHiddenGuidPrinter(LPCWSTR printerName) {
  return printerName && CXString(printerName).Find(u"\\\\CSR|") >= 0;
}

bool Printer::SetPrinterInfo(HANDLE handle, DWORD level, BYTE* data, DWORD command) {
  if (!IsValidHandle(handle)) return false;
  return ::SetPrinterW(handle, level, data, command) != FALSE;
}

bool Printer::SetPrinterInfo(CXString const& printerName, DWORD level, BYTE* data, DWORD command) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(Writable(printerName), &handle, &defaults) || !IsValidHandle(handle)) return false;
  bool written = SetPrinterInfo(handle, level, data, command);
  DWORD error = ::GetLastError();
  ::ClosePrinter(handle);
  ::SetLastError(error);
  return written;
}

// ---- Handle test ----------------------------------------------------------------------------

bool Printer::TestPrinterHandle(HANDLE handle, CXString& details) {
  if (!IsValidHandle(handle)) return false;

  try {
    CXString module = TalmoUtilities::getFileNameFromFullPath(TalmoUtilities::getModuleName(GetUtilitiesDllModuleHandle()));
    module.MakeLower();
    PrintDriver driver;
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(driver.GetDriverInfo(handle, 3));
    if (info && info->pDependentFiles && !module.IsEmpty()) {
      for (LPCWSTR entry = info->pDependentFiles; *entry; entry += CXString(entry).GetLength() + 1) {
        CXString file(entry);
        file.MakeLower();
        if (file.Find(static_cast<LPCWSTR>(module)) >= 0) return true;
      }
    }
  } catch (TalmoException const& failure) {
    TalmoException::DisplayExceptionMessage(
        false, true, &failure, CXString(kSourceFile), 2924, CXString(u"Printer::TestPrinterHandle"),
        &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CXString(),
        CXString(u"Printer::TestPrinterHandle() caught an exception and will return false. Another assertion will "
                 u"probaly follow.  Please save screen shots of both."));
  }

  try {
    Printer printer(handle);
    CXString printerName;
    printer.GetPrinterName(handle, printerName);
    PrintDriver driver;
    CXString driverName = driver.GetDriverName(handle);
    CXString productId = printer.GetPrinterProductUniqueIdFromIniFile();
    if (productId.IsEmpty()) productId = u"(not found)";
    details = TalmoUtilities::SafeFormatString(
        u"Details: The handle reports the printer name=%s, driver name=%s, product UID from PrinterDriverData=%s",
        static_cast<LPCWSTR>(printerName), static_cast<LPCWSTR>(driverName), static_cast<LPCWSTR>(productId));
  } catch (TalmoException const& failure) {
    details = TalmoUtilities::SafeFormatString(
        u"Details: Details not available - an exception occured while gathering them: %s",
        static_cast<LPCWSTR>(failure.GetExceptionMesage()));
  }
  return false;
}

CXString Printer::GetPrinterProductUniqueIdFromIniFile() {
  if (!IsValidHandle()) return CXString();
  WCHAR buffer[50] = {};
  DWORD type = 0;
  DWORD needed = 0;
  DWORD status = ::GetPrinterDataW(m_hPrinter, const_cast<LPWSTR>(u"xProdUID"), &type,
                                   reinterpret_cast<LPBYTE>(buffer), sizeof(buffer), &needed);
  if (status != ERROR_SUCCESS) return CXString();
  int length = 0;
  while (length < 50 && buffer[length]) ++length;
  if (length < 3 || length > 4) return CXString();
  return CXString(buffer, length);
}

// ---- Directory republication ----------------------------------------------------------------

namespace {

// The spooler itself may republish; anyone else must be an administrator.
bool MayRepublish() {
  DriverLoadedContext context;
  if (context.IsSpoolerContext()) return true;
  return User::IsUserAdmin();
}

}  // namespace

bool Printer::RepublishInformation(HANDLE handle) {
  if (!IsValidHandle(handle)) return false;
  try {
    if (!MayRepublish()) return false;

    auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(handle, 2));
    if (!level2) return false;
    level2->pDevMode = nullptr;  // leave the printer's default DEVMODE alone
    if (!::SetPrinterW(handle, 2, GetPrinterInfoPtr(), 0)) return false;

    auto* level7 = reinterpret_cast<PRINTER_INFO_7W*>(GetPrinterInfo(handle, 7));
    if (!level7) return false;
    if ((level7->dwAction & DSPRINT_PUBLISH) == 0) return true;
    level7->dwAction = DSPRINT_UPDATE;
    level7->pszObjectGUID = nullptr;
    return ::SetPrinterW(handle, 7, GetPrinterInfoPtr(), 0) != FALSE;
  } catch (ExceptionPrinterFailure const&) {
  } catch (ExceptionUserFailure const&) {
  }
  return false;
}

bool Printer::RepublishInformation(CXString const& printerName) {
  try {
    if (!MayRepublish()) return false;
  } catch (ExceptionUserFailure const&) {
    return false;
  }
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(Writable(printerName), &handle, &defaults) || !IsValidHandle(handle)) return false;
  bool done = RepublishInformation(handle);
  ::ClosePrinter(handle);
  return done;
}

bool Printer::RepublishInformation() { return RepublishInformation(m_hPrinter); }
