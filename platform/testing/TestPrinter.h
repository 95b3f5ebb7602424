// Test helper: a printer of the test's spooler, on "FILE:", with a driver of three empty files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/spooler.h"

namespace tlm::testing {

/// Installs the driver, adds the printer and owns the administrator handle of it.
class TestPrinter {
 public:
  TestPrinter(std::u16string printer, std::u16string driver) {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    EXPECT_TRUE(
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed));
    std::u16string files[3] = {std::u16string(folder) + u"\\unidrv.dll", std::u16string(folder) + u"\\test.gpd",
                               std::u16string(folder) + u"\\unidrvui.dll"};
    for (auto const& file : files) {
      HANDLE handle =
          CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(handle, INVALID_HANDLE_VALUE);
      CloseHandle(handle);
    }
    std::u16string port = u"FILE:", processor = u"winprint", datatype = u"RAW";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driver.data();
    info.pDriverPath = files[0].data();
    info.pDataFile = files[1].data();
    info.pConfigFile = files[2].data();
    EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    PRINTER_INFO_2W printerInfo{};
    printerInfo.pPrinterName = printer.data();
    printerInfo.pPortName = port.data();
    printerInfo.pDriverName = driver.data();
    printerInfo.pPrintProcessor = processor.data();
    printerInfo.pDatatype = datatype.data();
    printerInfo.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    handle_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printerInfo));
    EXPECT_NE(handle_, nullptr);
  }
  ~TestPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  TestPrinter(TestPrinter const&) = delete;
  TestPrinter& operator=(TestPrinter const&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace tlm::testing
