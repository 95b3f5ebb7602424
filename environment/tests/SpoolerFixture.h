// Test fixture of the printer, job, form and port wrappers: a fresh system root with a driver,
// a printer and ports added through the spooler's own Win32 calls.
#pragma once

#include <grp.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/registry.h"
#include "tlmwin/identity.h"
#include "tlmwin/spooler.h"

namespace spoolertest {

inline constexpr char16_t kDriver[] = u"Talmo Test Driver";
inline constexpr char16_t kOtherDriver[] = u"Other Maker Driver";
inline constexpr char16_t kPrinter[] = u"Talmo Test Printer";
/// A user who administers nothing (the Linux "nobody").
inline constexpr char16_t kStandardUser[] = u"S-1-22-1-65534";

inline LPWSTR W(std::u16string const& text) { return const_cast<LPWSTR>(text.c_str()); }

/// Creates an empty file (driver files must exist before the driver is added).
inline bool Touch(std::u16string const& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

/// Adds a version-3 driver whose dependent files are `dependents` and whose data file is `dataLeaf`
/// (file names).
inline bool AddDriver(std::u16string const& name, std::vector<std::u16string> const& dependents,
                      std::u16string const& dataLeaf = u"test.gpd") {
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed))
    return false;
  auto file = [&](std::u16string const& leaf) { return std::u16string(folder) + u"\\" + leaf; };
  std::u16string driverFile = file(u"unidrv.dll"), dataFile = file(dataLeaf), uiFile = file(u"unidrvui.dll");
  std::u16string multi;
  for (auto const& leaf : dependents) {
    if (!Touch(file(leaf))) return false;
    multi += leaf;
    multi.push_back(0);
  }
  multi.push_back(0);
  for (auto const& path : {driverFile, dataFile, uiFile})
    if (!Touch(path)) return false;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = W(name);
  info.pDriverPath = W(driverFile);
  info.pDataFile = W(dataFile);
  info.pConfigFile = W(uiFile);
  info.pDependentFiles = W(multi);
  return ::AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) != FALSE;
}

/// Adds a local printer on `port` with `driver`; true on success.
inline bool AddPrinter(std::u16string const& name, std::u16string const& port, std::u16string const& driver) {
  std::u16string processor = u"winprint", datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = W(name);
  info.pPortName = W(port);
  info.pDriverName = W(driver);
  info.pPrintProcessor = W(processor);
  info.pDatatype = W(datatype);
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE printer = ::AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!printer) return false;
  ::ClosePrinter(printer);
  return true;
}

/// A printer handle closed with the object.
class Handle {
 public:
  explicit Handle(std::u16string const& name, ACCESS_MASK access = 0) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!::OpenPrinterW(W(name), &m_handle, access ? &defaults : nullptr)) m_handle = nullptr;
  }
  ~Handle() {
    if (m_handle) ::ClosePrinter(m_handle);
  }
  Handle(Handle const&) = delete;
  Handle& operator=(Handle const&) = delete;
  HANDLE get() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};

/// Adds a standard TCP/IP port straight through the monitor: raw on port 9100, or LPR
/// (PROTOCOL_LPR_TYPE) to the queue "queue" on port 515; true on success.
inline bool AddStandardPort(std::u16string const& name, std::u16string const& address, DWORD protocol) {
  PORT_DATA_1 data{};
  std::memcpy(data.sztPortName, name.c_str(), name.size() * 2);
  std::memcpy(data.sztHostAddress, address.c_str(), address.size() * 2);
  bool lpr = protocol == PROTOCOL_LPR_TYPE;
  if (lpr) std::memcpy(data.sztQueue, u"queue", 10);
  data.dwVersion = 1;
  data.dwProtocol = protocol;
  data.cbSize = sizeof(data);
  data.dwPortNumber = lpr ? 515 : 9100;
  Handle monitor(u",XcvMonitor Standard TCP/IP Port", SERVER_ACCESS_ADMINISTER);
  DWORD needed = 0, status = 1;
  return ::XcvDataW(monitor.get(), u"AddPort", reinterpret_cast<PBYTE>(&data), sizeof(data), nullptr, 0, &needed,
                    &status) &&
         status == 0;
}

/// Acts as another user on this thread for a scope.
class ActingUser {
 public:
  explicit ActingUser(std::u16string const& sid) { tlm::platform::SetThreadActingUserSid(sid); }
  ~ActingUser() { tlm::platform::ClearThreadActingUser(); }
  ActingUser(ActingUser const&) = delete;
  ActingUser& operator=(ActingUser const&) = delete;
};

/// A fresh root whose administrators include the user running the tests, with the test driver,
/// a driver of another maker and the printer kPrinter on "FILE:".
class SpoolerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (group const* own = getgrgid(getgid()))
      tlm::platform::HostProfile::Set("security", "administrators_group", own->gr_name);
    ASSERT_TRUE(AddDriver(kDriver, {u"libtlmbase.so", u"talmo.ini"}));
    ASSERT_TRUE(AddDriver(kOtherDriver, {u"other.ini"}));
    ASSERT_TRUE(AddPrinter(kPrinter, u"FILE:", kDriver));
  }

  tlm::testing::TempRoot m_root;
};

}  // namespace spoolertest
