// The printer's own settings a user applies (a printer properties session through tlmhost app
// settings) are stored with the printer's device settings, and every model of the printer built
// afterwards holds them: the device's address, on a sample model whose product data offers it.
// Stored settings the model did not change stay (two processes at once lose nothing), the SNMP community names are never taken into a
// model nor written from one, and stored settings that cannot be read count as none.
#include <gtest/gtest.h>

#include <string>
#include <thread>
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
constexpr LONG kAddress = 257, kReadCommunity = 259, kAccountingPasscode = 604;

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

// The address applied is stored, listed by every later model and in a new session, and a second
// one replaces it; a community stored before stays stored and is shown nowhere.
TEST_F(PrinterDeviceSettings, AnAppliedAddressIsStoredAndEveryLaterModelHoldsIt) {
  tlm::testing::StoreDeviceSetting(
      kPrinterWide, AttributeBytes(AttributeBytesFeatureId(kReadCommunity), AttributeBytesStringValue(CXString(u"Qv7readSecret"))));
  EXPECT_EQ(Listed("tlmd-device-bidi-ip-address"), "tlmd-device-bidi-ip-address\tAVTE_STRING\tspecified\t\t");
  for (std::string const address : {"10.1.2.3", "192.0.2.17"}) {
    SCOPED_TRACE(address);
    TlmhostRun const apply = Apply("tlmd-device-bidi-ip-address=" + address);
    ASSERT_EQ(apply.exitCode, 0) << apply.err;
    EXPECT_EQ(Listed("tlmd-device-bidi-ip-address"), "tlmd-device-bidi-ip-address\tAVTE_STRING\tspecified\t" + address + "\t");
    TlmhostRun const session =
        Tlmhost({"app", "settings", "get", kPrinter, "tlmd-device-bidi-ip-address", "--session", "properties"});
    EXPECT_EQ(Lines(session.out), std::vector<std::string>{"tlmd-device-bidi-ip-address\t" + address + "\tspecified"});
    EXPECT_EQ(Stored(kAddress), address);
    EXPECT_EQ(Stored(kReadCommunity), "Qv7readSecret") << "a stored setting the model does not hold stays";
  }
  // A passcode applied with the printer's settings is a secret: it is not stored with them.
  TlmhostRun const passcode = Apply("tlmd-job-accounting-user-id-passcode=sesame-4711");
  EXPECT_EQ(passcode.exitCode, 0) << passcode.err;
  EXPECT_EQ(Stored(kAccountingPasscode), "(none)");
  EXPECT_EQ(Stored(kAddress), "192.0.2.17");
  for (std::vector<std::string> const& args :
       {std::vector<std::string>{"model", "settings", kPrinter}, {"model", "settings", kPrinter, "--capabilities"},
        {"app", "settings", "get", kPrinter, "tlmd-device-bidi-snmp-read-community-name", "--session", "properties"}}) {
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ((run.out + run.err).find("Qv7readSecret"), std::string::npos) << "the community is never shown";
    EXPECT_EQ((run.out + run.err).find("sesame-4711"), std::string::npos) << "the passcode is never shown";
  }
}

// Stored settings that cannot be read count as none: every model of the printer stands as its
// product data has it.
TEST_F(PrinterDeviceSettings, DamagedStoredSettingsCountAsNone) {
  for (std::string const damaged : {"00", "4D534346000000001000000000000000FFFFFFFFFFFFFFFF"}) {
    SCOPED_TRACE(damaged);
    ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "TlmDeviceSettings", damaged, "--type", "REG_BINARY"}).exitCode, 0);
    EXPECT_EQ(Listed("installable-options-actual-col/installable-productivity-pack-actual"),
              "installable-options-actual-col/installable-productivity-pack-actual\tAVTE_OPTION\tspecified\tinstalled\t");
    EXPECT_EQ(Listed("tlmd-device-bidi-ip-address"), "tlmd-device-bidi-ip-address\tAVTE_STRING\tspecified\t\t");
  }
}

// A session that changes the user's printing preferences leaves the printer's own settings as
// they are stored; damaged stored settings are replaced by the next change applied to them.
TEST_F(PrinterDeviceSettings, OnlyThePrintersOwnSettingsAreStoredAndTheyReplaceDamagedOnes) {
  ASSERT_EQ(Apply("tlmd-device-bidi-ip-address=10.1.2.3").exitCode, 0);
  TlmhostRun const preferences =
      Tlmhost({"app", "settings", "set", kPrinter, "tlmd-device-bidi-ip-address=192.0.2.1", "copies:int=2", "--session",
               "preferences", "--apply"});
  EXPECT_EQ(Stored(kAddress), "10.1.2.3") << preferences.err;
  for (std::string const damaged : {"00", "4D534346000000001000000000000000FFFFFFFFFFFFFFFF"}) {
    SCOPED_TRACE(damaged);
    ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "TlmDeviceSettings", damaged, "--type", "REG_BINARY"}).exitCode, 0);
    TlmhostRun const apply = Apply("tlmd-device-bidi-ip-address=10.1.2.4");
    ASSERT_EQ(apply.exitCode, 0) << apply.err;
    EXPECT_EQ(Stored(kAddress), "10.1.2.4");
    EXPECT_EQ(Listed("tlmd-device-bidi-ip-address"), "tlmd-device-bidi-ip-address\tAVTE_STRING\tspecified\t10.1.2.4\t");
  }
}

// Two processes apply one of the printer's settings each, at once: each stores only what it
// changed, under the lock every writer takes, so neither undoes the other.
TEST_F(PrinterDeviceSettings, TwoProcessesApplyingAtOnceLoseNeitherChange) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::string const address = "10.1.2." + std::to_string(10 + round);
    std::string const tray = round % 2 == 0 ? "installed" : "not-installed";
    TlmhostRun first{}, second{};
    std::thread one([&] { first = Apply("tlmd-device-bidi-ip-address=" + address); });
    std::thread other([&] { second = Apply("installable-options-actual-col/installable-envelope-tray-actual=" + tray); });
    one.join();
    other.join();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Stored(kAddress), address);
    EXPECT_EQ(Listed("installable-options-actual-col/installable-envelope-tray-actual"),
              "installable-options-actual-col/installable-envelope-tray-actual\tAVTE_OPTION\tspecified\t" + tray + "\t");
  }
}
