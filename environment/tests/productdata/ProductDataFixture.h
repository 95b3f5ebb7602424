// Test helper of the product data: a system root with a driver of the package's files, a
// printer of it with the installer's printer data, and outside tools run by argument vector.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestPrinter.h"
#include "OutsideTools.h"
#include "TempRoot.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace productdatatest {

namespace fs = std::filesystem;

/// The driver package that the build packed.
inline fs::path PackageFolder() { return fs::path(TLM_BINARY_DIR) / "share" / "tlm" / "driver"; }

using tlm::testing::FindTool;
using tlm::testing::ReadFile;
using tlm::testing::RunTool;
using tlm::testing::ToolRun;
using tlm::testing::WriteFile;

/// Makes the system's colour folder. The spooler is asked first, so that it has linked its driver
/// folder into the system folder before the colour folder is made below that link.
inline void MakeColourFolder() {
  DWORD needed = 0, count = 0;
  ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  fs::create_directories(tlm::platform::SystemDirectory() / "spool" / "drivers" / "color");
}

/// The stage folder of the driver files in a root.
inline fs::path StageFolder(tlm::testing::TempRoot const& root) { return root.Path() / "c" / "stage"; }

/// A printer of a driver whose files are a product id's data file, the base library's name and the
/// given cabinets (copied from `cabinets` into the stage first).
class ProductPrinter {
 public:
  ProductPrinter(tlm::testing::TempRoot const& root, std::u16string const& printerName, std::string const& productId,
                 fs::path const& cabinets, std::string const& pdl = "pclxl")
      : m_printer(root, printerName, Driver(root, printerName, productId, cabinets)) {
    m_printer.SetString(u"PrinterDriverData", u"xProdUID", tlm::platform::Utf8ToUtf16(productId));
    m_printer.SetString(u"PrinterDriverData", u"xPDL", tlm::platform::Utf8ToUtf16(pdl));
  }

  HANDLE Handle() const { return m_printer.Handle(); }
  tlm::testing::DriverTestPrinter& Printer() { return m_printer; }

 private:
  static tlm::testing::TestDriver Driver(tlm::testing::TempRoot const& root, std::u16string const& printerName,
                                         std::string const& productId, fs::path const& cabinets) {
    fs::create_directories(StageFolder(root));
    tlm::testing::TestDriver driver;
    driver.name = printerName + u" Driver";
    driver.dataFile = tlm::platform::Utf8ToUtf16("t" + productId + "Kq5.gpd");
    driver.dependentFiles = {u"libtlmbase.so"};
    for (std::string const& name : {"tlm" + productId + "Kq.cab", std::string("tlmDTDKq.cab"), std::string("tlmJARKq.cab")}) {
      std::error_code error;
      if (!fs::exists(cabinets / name, error)) continue;
      fs::copy_file(cabinets / name, StageFolder(root) / name, fs::copy_options::overwrite_existing);
      driver.dependentFiles.push_back(tlm::platform::Utf8ToUtf16(name));
    }
    return driver;
  }

  tlm::testing::DriverTestPrinter m_printer;
};

/// The driver folder of a root (where the driver's files were copied).
inline fs::path DriverFolder(tlm::testing::TempRoot const& root) {
  for (auto const& entry : fs::recursive_directory_iterator(root.Path()))
    if (entry.is_regular_file() && entry.path().filename() == "libtlmbase.so" &&
        entry.path().parent_path() != StageFolder(root))
      return entry.path().parent_path();
  return {};
}

/// The Linux folder "<driver data folder>\Product Data".
inline fs::path ProductDataFolder(tlm::testing::TempRoot const& root) { return DriverFolder(root) / "Talmo" / "Product Data"; }

}  // namespace productdatatest
