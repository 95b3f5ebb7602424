// printui.dll: loaded by name, its command line parsed into tokens, and its operations.
#include <fstream>

#include "SpoolerFixture.h"
#include "tlmwin/paths.h"

using namespace spoolertest;

namespace {

class PrintUi : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    module_ = LoadLibraryW(u"printui.dll");
    ASSERT_NE(module_, nullptr);
    entry_ = reinterpret_cast<PFN_PrintUIEntryW>(reinterpret_cast<void*>(GetProcAddress(module_, "PrintUIEntryW")));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    SpoolerTest::TearDown();
  }
  DWORD Run(const std::u16string& line) { return entry_(nullptr, nullptr, line.c_str(), 5); }

  HMODULE module_ = nullptr;
  PFN_PrintUIEntryW entry_ = nullptr;
};

}  // namespace

TEST_F(PrintUi, AddsPrintersAndMakesThemDefault) {
  EXPECT_EQ(Run(u"/if /b \"Front Desk\" /r \"FILE:\" /m \"Test Driver\" /q"), 0u);
  HANDLE added = Open(u"Front Desk", PRINTER_ACCESS_USE);
  EXPECT_NE(added, nullptr);
  ClosePrinter(added);
  EXPECT_EQ(Run(u"/y /n \"Front Desk\""), 0u);
  WCHAR name[32];
  DWORD size = 32;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"Front Desk");
  EXPECT_EQ(Run(u"/if /b Other /r LPT1: /m \"No Driver\""), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_EQ(Run(u"/dl /n \"Front Desk\""), 0u);
  EXPECT_EQ(Open(u"Front Desk", PRINTER_ACCESS_USE), nullptr);
}

TEST_F(PrintUi, QuotedValuesNeverAddOptions) {
  struct Case {
    std::u16string line;
    DWORD result;
  };
  const Case cases[] = {
      {u"/k /n \"Office\" /q", 0},
      {u"/k /n \"Office /dl\"", ERROR_INVALID_PRINTER_NAME},       // one value, not an option
      {u"/k /n \"Office\\\" /dl /n \\\"x\"", ERROR_INVALID_PRINTER_NAME},  // an escaped quote stays in the value
      {u"/k /n", ERROR_INVALID_PARAMETER},
      {u"/k /n Office /bogus", ERROR_INVALID_PARAMETER},
      {u"/k /dl /n Office", ERROR_INVALID_PARAMETER},
      {u"", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.result) << std::string(c.line.begin(), c.line.end());
  HANDLE office = Open(u"Office", PRINTER_ACCESS_USE);
  ASSERT_NE(office, nullptr);  // nothing deleted it
  DWORD needed = 0, returned = 0;
  std::vector<BYTE> jobs(4096);
  ASSERT_TRUE(EnumJobsW(office, 0, 10, 1, jobs.data(), 4096, &needed, &returned));
  ASSERT_EQ(returned, 1u);  // the one test page
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(jobs.data())->pDocument), u"Test Page");
  ClosePrinter(office);
}

TEST_F(PrintUi, AddsADriverFromAnInf) {
  auto folder = root_.Path() / "c" / "Drv";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "talmo.inf") << "[Manufacturer]\nTalmo=Talmo,NTamd64\n\n[Talmo.NTamd64]\n"
                                         "\"Talmo Model 7\" = MODEL7, USBPRINT\\Talmo7\n\n"
                                         "[MODEL7]\nCopyFiles=@tlmplug.dll,Extra\nDriverFile=unidrv.dll\n"
                                         "DataFile=model7.gpd\nConfigFile=unidrvui.dll\n\n[Extra]\ntlmflow.dll\n";
  for (const char* name : {"tlmplug.dll", "unidrv.dll", "model7.gpd", "unidrvui.dll", "tlmflow.dll"})
    std::ofstream(folder / name) << name;
  ASSERT_EQ(Run(u"/ia /m \"Talmo Model 7\" /h \"x64\" /f \"C:\\Drv\\talmo.inf\""), 0u);
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "drivers" / "x64" / "3" / "tlmflow.dll"));
  HANDLE printer = AddPrinter(u"Seven", u"LPT1:", u"Talmo Model 7");
  ASSERT_NE(printer, nullptr);
  std::vector<BYTE> buffer(4096);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buffer.data(), 4096, &needed));
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pDataFile), u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\model7.gpd");
  ClosePrinter(printer);
  EXPECT_EQ(Run(u"/ia /m \"Unknown Model\" /f \"C:\\Drv\\talmo.inf\""), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_EQ(Run(u"/ia /m \"Talmo Model 7\" /f \"C:\\Drv\\missing.inf\""), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
