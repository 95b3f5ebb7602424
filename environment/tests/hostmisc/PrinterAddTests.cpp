// Tests of enumerating, adding and sharing printers, the separator-page query and the trays,
// against the spooler layer in a fresh root. DeviceCapabilitiesW is answered here for one
// printer, as a driver reporting five bins would.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "Printer.h"
#include "SpoolerFixture.h"
#include "tlmwin/unicode.h"

namespace {

constexpr char16_t kTrayPrinter[] = u"Tray Printer";

bool IsTrayPrinter(LPCWSTR name) { return name && std::u16string(name) == kTrayPrinter; }

}  // namespace

// This program's DeviceCapabilitiesW: five bins for the tray printer, else the layer's answer.
extern "C" int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                   const DEVMODEW* devmode) {
  if (IsTrayPrinter(device) && (capability == DC_BINS || capability == DC_BINNAMES)) {
    if (output && capability == DC_BINS) {
      WORD const bins[] = {7, 1, 2, 3, 260};
      std::memcpy(output, bins, sizeof bins);
    }
    if (output && capability == DC_BINNAMES) {
      for (int i = 0; i < 5; ++i) {
        std::u16string name = u"Tray " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        std::memcpy(output + i * 24, name.c_str(), (name.size() + 1) * 2);
      }
    }
    return 5;
  }
  using Function = int (*)(LPCWSTR, LPCWSTR, WORD, LPWSTR, const DEVMODEW*);
  auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "DeviceCapabilitiesW"));
  return next ? next(device, port, capability, output, devmode) : -1;
}

namespace {

using namespace spoolertest;

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

class PrinterAddTest : public SpoolerFixture {
 protected:
  // The level-2 information of a printer by name.
  std::vector<BYTE> Info(std::u16string const& name) {
    Handle handle(name);
    std::vector<BYTE> buffer;
    DWORD needed = 0;
    ::GetPrinterW(handle.get(), 2, nullptr, 0, &needed);
    buffer.resize(needed);
    if (!needed || !::GetPrinterW(handle.get(), 2, buffer.data(), needed, &needed)) buffer.clear();
    return buffer;
  }
  PRINTER_INFO_2W const* As2(std::vector<BYTE> const& buffer) {
    return reinterpret_cast<PRINTER_INFO_2W const*>(buffer.data());
  }
  void AddUsbPort(std::u16string const& port) {
    HKEY key = nullptr;
    std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\USB Monitor\\Ports\\" + port;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  void SetShare(std::u16string const& printer, std::u16string share) {
    Handle handle(printer, PRINTER_ALL_ACCESS);
    std::vector<BYTE> buffer = Info(printer);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info->pShareName = W(share);
    info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    info->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(::SetPrinterW(handle.get(), 2, buffer.data(), 0));
  }
};

TEST_F(PrinterAddTest, EnumerationAnswersTheSpoolersList) {
  ByteBuffer buffer;
  EXPECT_FALSE(Printer::EnumeratePrinters(PRINTER_ENUM_LOCAL, 2, buffer, nullptr));
  DWORD count = 7;
  EXPECT_TRUE(Printer::EnumeratePrinters(PRINTER_ENUM_LOCAL, 4, buffer, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_4W const*>(buffer.getLpbyte())->pPrinterName), kPrinter);
  EXPECT_FALSE(Printer::EnumeratePrinters(PRINTER_ENUM_LOCAL, 3, buffer, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(Printer::EnumLocalPrinters(buffer), 1);
}

TEST_F(PrinterAddTest, AddedPrintersGetANameNoPrinterOrShareUses) {
  ASSERT_TRUE(AddPrinter(u"Shared One", u"FILE:", kDriver));
  SetShare(u"Shared One", u"Office");
  struct Case {
    std::u16string requested, expected;
  } const cases[] = {
      {u"New", u"New"},
      {kPrinter, std::u16string(kPrinter) + u"-2"},
      {kPrinter, std::u16string(kPrinter) + u"-3"},
      {u"Office", u"Office-2"},       // a share name counts
      {u"talmo test printer", u"talmo test printer-4"},  // the spooler's names have no case
  };
  for (auto const& c : cases) {
    Printer printer;
    EXPECT_TRUE(printer.AddLocalPrinter(CXString(c.requested.c_str()), kDriver, u"FILE:", false, false));
    EXPECT_TRUE(printer.IsValidHandle());
    CXString name;
    EXPECT_TRUE(printer.GetPrinterName(name));
    EXPECT_EQ(Text(name), c.expected);
  }
}

TEST_F(PrinterAddTest, AddedPrinterIsLocalSharedUnderItsNameAndDefaultWhenAsked) {
  Printer printer;
  ASSERT_TRUE(printer.AddLocalPrinter(u"Front Desk", kDriver, u"FILE:", true, true));
  std::vector<BYTE> buffer = Info(u"Front Desk");
  ASSERT_FALSE(buffer.empty());
  auto const* info = As2(buffer);
  EXPECT_EQ(std::u16string(info->pShareName), u"Front Desk");
  EXPECT_EQ(info->Attributes & 0x248u, 0x248u);
  EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
  WCHAR name[256] = {};
  DWORD size = 256;
  ASSERT_TRUE(::GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"Front Desk");

  Printer unshared;
  ASSERT_TRUE(unshared.AddLocalPrinter(u"Back Office", kDriver, u"FILE:", false, false));
  EXPECT_EQ(As2(Info(u"Back Office"))->Attributes & 0x248u, 0x240u);

  Printer failing;
  EXPECT_FALSE(failing.AddLocalPrinter(u"Nowhere", kDriver, u"NOPORT:", false, false));
  EXPECT_FALSE(failing.IsValidHandle());
}

TEST_F(PrinterAddTest, UsbPrinterReusesThePortOfTheSameDriverFamily) {
  AddUsbPort(u"USB001");
  ASSERT_TRUE(AddPrinter(u"Family", u"USB001", kDriver));
  Printer printer;
  // The driver is present, so the INF (which does not exist) is never read.
  ASSERT_TRUE(printer.AddUSBPrinter(u"Family", u"Talmo", u"C:\\nowhere\\x.inf", kDriver, u"TalmoX", false, true));
  CXString name;
  ASSERT_TRUE(printer.GetPrinterName(name));
  EXPECT_EQ(Text(name), u"Family-2");
  std::vector<BYTE> buffer = Info(u"Family-2");
  EXPECT_EQ(std::u16string(As2(buffer)->pPortName), u"USB001");
  EXPECT_TRUE(As2(buffer)->Attributes & PRINTER_ATTRIBUTE_SHARED);
}

TEST_F(PrinterAddTest, UsbPrinterFailsWhenTheDriverOrThePlugAndPlayInstallFails) {
  AddUsbPort(u"USB002");
  ASSERT_TRUE(AddDriver(u"Talmo Test Driver Two", {u"two.ini"}));
  ASSERT_TRUE(AddPrinter(u"Family Two", u"USB002", u"Talmo Test Driver Two"));
  ByteBuffer before;
  LONG count = Printer::EnumLocalPrinters(before);
  Printer printer;
  // Another driver of the family sits on the port: the missing INF makes the install fail.
  EXPECT_FALSE(printer.AddUSBPrinter(u"Family", u"Talmo", u"C:\\nowhere\\x.inf", kDriver, u"TalmoX", false, false));
  // No printer of the family on USB: plug and play, which this host does not offer, decides.
  EXPECT_FALSE(printer.AddUSBPrinter(u"Family", u"Orlenth", u"C:\\nowhere\\x.inf", kDriver, u"TalmoX", false, false));
  ByteBuffer after;
  EXPECT_EQ(Printer::EnumLocalPrinters(after), count);
}

TEST_F(PrinterAddTest, SharingPicksAShareNameNoSharedPrinterUses) {
  ASSERT_TRUE(AddPrinter(u"Alpha", u"FILE:", kDriver));
  ASSERT_TRUE(AddPrinter(u"Beta", u"FILE:", kDriver));
  ASSERT_TRUE(AddPrinter(u"Beta-2", u"FILE:", kDriver));
  SetShare(u"Alpha", u"Beta");     // a share name equal to the printer's name
  SetShare(u"Beta-2", u"Gamma");   // a shared printer named like the next candidate

  Printer printer;
  CXString shared;
  EXPECT_TRUE(printer.SharePrinter(CXString(u"Beta"), shared));
  EXPECT_EQ(Text(shared), u"Beta");
  EXPECT_EQ(std::u16string(As2(Info(u"Beta"))->pShareName), u"Beta-3");

  // On the first comparison printer names do not count: a shared printer keeps its own name.
  ASSERT_TRUE(AddPrinter(u"Delta", u"FILE:", kDriver));
  SetShare(u"Delta", u"Other");
  Printer delta(CXString(u"Delta"), true);
  EXPECT_TRUE(delta.SharePrinter(shared));
  EXPECT_EQ(std::u16string(As2(Info(u"Delta"))->pShareName), u"Delta");

  // Sharing a shared printer again keeps its share name.
  Printer again;
  EXPECT_TRUE(again.SharePrinter(CXString(u"Beta"), shared));
  EXPECT_EQ(std::u16string(As2(Info(u"Beta"))->pShareName), u"Beta-3");

  Printer blank;
  EXPECT_FALSE(blank.SharePrinter(CXString(u"  "), shared));
  EXPECT_FALSE(blank.SharePrinter(CXString(u"Missing"), shared));
}

TEST_F(PrinterAddTest, SeparatorPageAndTestPage) {
  Printer printer(CXString(kPrinter), true);
  EXPECT_FALSE(printer.IsMSSeparatorPageSelected());
  std::vector<BYTE> buffer = Info(kPrinter);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  std::u16string separator = u"C:\\Windows\\System32\\sysprint.sep";
  info->pSepFile = W(separator);
  info->pSecurityDescriptor = nullptr;
  ASSERT_TRUE(::SetPrinterW(printer.GetPrinterHandle(), 2, buffer.data(), 0));
  EXPECT_TRUE(printer.IsMSSeparatorPageSelected());

  // The printer UI library prints the test page as a job of the printer.
  EXPECT_TRUE(printer.PrintTestPage());
  DWORD needed = 0, jobs = 0;
  ::EnumJobsW(printer.GetPrinterHandle(), 0, 10, 1, nullptr, 0, &needed, &jobs);
  EXPECT_GT(needed, 0u);
}

// The number of jobs of a printer.
DWORD JobCount(std::u16string const& name) {
  Handle handle(name);
  DWORD needed = 0, jobs = 0;
  ::EnumJobsW(handle.get(), 0, 10, 1, nullptr, 0, &needed, &jobs);
  std::vector<BYTE> buffer(needed);
  if (needed) ::EnumJobsW(handle.get(), 0, 10, 1, buffer.data(), needed, &needed, &jobs);
  return jobs;
}

// The name is one argument of the printer UI's command line: a quote in it cannot close the
// name, add options or send the test page to another printer.
TEST_F(PrinterAddTest, TestPagePrintsOnThePrinterWhateverItsNameHolds) {
  ASSERT_TRUE(AddPrinter(u"Other", u"FILE:", kDriver));
  for (std::u16string const name : {uR"(Other" "/q)", uR"(Other" /y "/q)", uR"(Q"uote)", u"\"Leading"}) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(name));
    ASSERT_TRUE(AddPrinter(name, u"FILE:", kDriver));
    Printer printer(CXString(name.c_str()), true);
    EXPECT_TRUE(printer.PrintTestPage());
    EXPECT_EQ(JobCount(name), 1u);
    EXPECT_EQ(JobCount(u"Other"), 0u);
  }
  WCHAR defaultPrinter[256] = {};
  DWORD size = 256;
  if (::GetDefaultPrinterW(defaultPrinter, &size)) {
    EXPECT_NE(std::u16string(defaultPrinter), u"Other");
  }
}

TEST_F(PrinterAddTest, TraysAnswerTheDriversBins) {
  ASSERT_TRUE(AddPrinter(kTrayPrinter, u"FILE:", kDriver));
  ByteBuffer numbers, names;
  ASSERT_EQ(Printer::GetSupportedTrays(kTrayPrinter, numbers, names), 5);
  ASSERT_EQ(numbers.size(), 10u);
  EXPECT_EQ(names.size(), 240u);
  EXPECT_EQ(reinterpret_cast<WORD const*>(numbers.getLpbyte())[4], 260);
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR const*>(names.getLpbyte()) + 24), u"Tray 2");

  // Without a driver answer there are no trays; a printer that does not open raises.
  EXPECT_EQ(Printer::GetSupportedTrays(kPrinter, numbers, names), 0);
  EXPECT_THROW(Printer::GetSupportedTrays(u"Missing", numbers, names), ExceptionPrinterFailure);
}

}  // namespace
