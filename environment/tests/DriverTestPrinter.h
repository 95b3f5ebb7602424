// Test helper: a driver installed into the spooler of a test's system root from files staged in
// C:\stage, a printer of that driver on "FILE:", and its printer data.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace tlm::testing {

/// The files of a driver, as names staged in C:\stage.
struct TestDriver {
  std::u16string name;
  std::u16string driverFile = u"unidrv.dll";
  std::u16string configFile = u"unidrvui.dll";
  std::u16string dataFile = u"tlmdata.gpd";
  std::vector<std::u16string> dependentFiles;
};

/// Stages and installs a driver and adds a printer of it, open for the object's lifetime.
class DriverTestPrinter {
 public:
  DriverTestPrinter(TempRoot const& root, std::u16string const& printerName, TestDriver const& driver)
      : m_root(root), m_name(printerName) {
    Install(driver);
    PRINTER_INFO_2W info{};
    info.pPrinterName = m_name.data();
    std::u16string port = u"FILE:", driverName = driver.name, processor = u"winprint", datatype = u"RAW";
    info.pPortName = port.data();
    info.pDriverName = driverName.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    EXPECT_NE(added, nullptr) << "AddPrinterW failed: " << GetLastError();
    if (added) ClosePrinter(added);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(m_name.data(), &m_handle, &defaults)) << GetLastError();
  }
  ~DriverTestPrinter() {
    if (m_handle) ClosePrinter(m_handle);
  }
  DriverTestPrinter(DriverTestPrinter const&) = delete;
  DriverTestPrinter& operator=(DriverTestPrinter const&) = delete;

  HANDLE Handle() const { return m_handle; }
  std::u16string const& Name() const { return m_name; }

  /// Stages an empty file (and, when given, its version record) in C:\stage.
  static void Stage(TempRoot const& root, std::u16string const& name, std::string const& versionRecord = {}) {
    std::filesystem::path folder = root.Path() / "c" / "stage";
    std::filesystem::create_directories(folder);
    std::string narrow(name.begin(), name.end());
    std::ofstream(folder / narrow) << "file";
    if (!versionRecord.empty()) std::ofstream(folder / (narrow + ".version")) << versionRecord;
  }

  /// Installs a driver from staged files; false when the spooler refuses it.
  static bool InstallDriver(TempRoot const& root, TestDriver const& driver) {
    auto staged = [&](std::u16string const& file) {
      if (!std::filesystem::exists(root.Path() / "c" / "stage" / std::string(file.begin(), file.end())))
        Stage(root, file);
      return u"C:\\stage\\" + file;
    };
    std::u16string name = driver.name, environment = u"Windows x64";
    std::u16string driverPath = staged(driver.driverFile), data = staged(driver.dataFile),
                   config = staged(driver.configFile);
    std::u16string dependents;
    for (auto const& file : driver.dependentFiles) dependents += staged(file) + u'\0';
    dependents += u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driverPath.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    info.pDependentFiles = driver.dependentFiles.empty() ? nullptr : dependents.data();
    return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES);
  }

  void SetString(std::u16string const& key, std::u16string const& value, std::u16string const& text) {
    Set(key, value, REG_SZ, text.c_str(), (text.size() + 1) * 2);
  }
  void SetMultiString(std::u16string const& key, std::u16string const& value, std::vector<std::u16string> const& texts) {
    std::u16string joined;
    for (auto const& t : texts) joined += t + u'\0';
    joined += u'\0';
    Set(key, value, REG_MULTI_SZ, joined.data(), joined.size() * 2);
  }
  void SetDword(std::u16string const& key, std::u16string const& value, DWORD number) {
    Set(key, value, REG_DWORD, &number, sizeof number);
  }
  void SetBytes(std::u16string const& key, std::u16string const& value, void const* bytes, std::size_t size) {
    Set(key, value, REG_BINARY, bytes, size);
  }

 private:
  void Install(TestDriver const& driver) { EXPECT_TRUE(InstallDriver(m_root, driver)) << GetLastError(); }
  void Set(std::u16string const& key, std::u16string const& value, DWORD type, void const* data, std::size_t size) {
    EXPECT_EQ(SetPrinterDataExW(m_handle, key.c_str(), value.c_str(), type,
                                static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size)),
              0u);
  }

  TempRoot const& m_root;
  std::u16string m_name;
  HANDLE m_handle = nullptr;
};

}  // namespace tlm::testing
