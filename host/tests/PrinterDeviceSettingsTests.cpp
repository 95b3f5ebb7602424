// The printer's stored device settings: stored settings that cannot be read count as none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "DeviceSettingsManager.h"
#include "DeviceSettingsStore.h"
#include "InstalledPackageTest.h"
#include "Printer.h"
#include "TlmhostRun.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Talmo Model 09";
constexpr char16_t kPrinterWide[] = u"Talmo Model 09";
constexpr LONG kAddress = 257, kReadCommunity = 259;

class PrinterDeviceSettings : public tlm::testing::InstalledPackageTest<> {
 protected:
  void SetUp() override {
    InstalledPackageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  /// Applies one setting in a printer properties session, as a user changes the printer's own
  /// settings.
  TlmhostRun Apply(std::string const& assignment) {
    return Tlmhost({"app", "settings", "set", kPrinter, assignment, "--session", "properties", "--apply"});
  }
  /// The line model settings lists for `path`, empty when it lists none.
  std::string Listed(std::string const& path) {
    TlmhostRun const run = Tlmhost({"model", "settings", kPrinter});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (std::string const& line : Lines(run.out))
      if (line.rfind(path + "\t", 0) == 0) return line;
    return {};
  }
  /// The text the printer's stored device settings hold for `feature` ("(none)" when none).
  static std::string Stored(LONG feature) {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!::OpenPrinterW(const_cast<LPWSTR>(kPrinterWide), &handle, &defaults)) return "(no printer)";
    std::string text = "(none)";
    {
      Printer printer(handle);
      DeviceSettingsManager manager(printer);
      bool specified = false;
      CXString const value =
          manager.GetAttributeBytesIndexedListRef().GetStringValue(AttributeBytesFeatureId(feature), &specified);
      if (specified)
        text = tlm::platform::Utf16ToUtf8(std::u16string_view(static_cast<char16_t const*>(value), static_cast<std::size_t>(value.GetLength())));
    }
    ::ClosePrinter(handle);
    return text;
  }
};

}  // namespace

// Stored settings that cannot be read count as none: every model of the printer stands as its
// product data has it.
TEST_F(PrinterDeviceSettings, DamagedStoredSettingsCountAsNone) {
  for (std::string const damaged : {"00", "4D534346000000001000000000000000FFFFFFFFFFFFFFFF"}) {
    SCOPED_TRACE(damaged);
    ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "TlmDeviceSettings", damaged, "--type", "REG_BINARY"}).exitCode, 0);
    EXPECT_EQ(Listed("installable-options-actual-col/installable-productivity-pack-actual"),
              "installable-options-actual-col/installable-productivity-pack-actual\tAVTE_OPTION\tspecified\tinstalled\t");
  }
}

