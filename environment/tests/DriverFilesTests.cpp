// Tests of PrintDriver's driver files and installation state against the spooler of a fresh
// system root: files by type, the dependent files, the product cabinet, the language folders and
// the installation state kept in the printer data.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestPrinter.h"
#include "ExceptionClasses.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "SpoolerShim.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using tlm::testing::DriverTestPrinter;
using tlm::testing::TestDriver;

std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class DriverFilesTest : public ::testing::Test {
 protected:
  DriverFilesTest()
      : printer(root, u"Files",
                {u"FilesDrv", u"unidrv.dll", u"unidrvui.dll", u"PABCDXX.PPD",
                 {u"TLMWFUVKQ.DLL", u"tlmflow.dll", u"Settings.INI", u"tlmcfg.cfg"}}) {
    folder = Narrow(PrintDriver().GetDriverPathFromHandle(printer.Handle()));
  }
  std::string InFolder(std::string const& name) const { return folder + "\\" + name; }

  tlm::testing::TempRoot root;
  DriverTestPrinter printer;
  std::string folder;
};

TEST_F(DriverFilesTest, FilesByType) {
  struct Case {
    int type;
    std::string expected;  // "@" stands for the driver folder
  } cases[] = {
      {0, "@\\PABCDXX.PPD"},         {1, "@\\tlmrendKq.dll"},    {2, "@\\tlmrpsKq.dll"},
      {3, "@\\tlmrendKq.dll"},       {5, "@\\tlmplug.dll"},      {6, "@\\tlmmodel.dll"},
      {8, "@\\tlmwfuvkq.dll"},       {9, "@\\tlmflow.dll"},      {15, "@\\tlmjobtKq.exe"},
      {19, "@\\tlmfaxbook.exe"},     {20, "@\\tlmfpd02.dll"},    {23, "@\\settings.ini"},
      {24, "@\\tlmcfg.cfg"},         {25, "@\\pabcdxx.bpd"},     {26, "@\\tlm_ABC.dll"},
      {27, "@\\tlmABCKq.cab"},       {28, ""},                   {29, "@\\tlmDTDKq.cab"},
      {30, "@\\tlmJARKq.cab"},       {32, "@\\unidrvui.dll"},    {33, ""},
      {-1, ""},
  };
  PrintDriver driver;
  for (Case const& c : cases) {
    std::string expected = c.expected;
    if (!expected.empty() && expected[0] == '@') expected = folder + expected.substr(1);
    // Lower-cased results come from the spooler's folder in lower case.
    std::string answer = Narrow(driver.GetDriverFiles(printer.Handle(), c.type, CXString()));
    if (c.type == 8 || c.type == 23 || c.type == 24 || c.type == 25) expected = Lower(expected);
    EXPECT_EQ(answer, expected) << "type " << c.type;
  }
  EXPECT_TRUE(Narrow(driver.GetDriverFiles(printer.Handle(), 31, CXString()))
                  .starts_with(".;tlmippstk.jar;tlmippask.jar;tlmippops.jar;tlmippdat.jar;tlmipputl.jar "));
  // A product id given wins over the data file's name.
  EXPECT_EQ(Narrow(driver.GetDriverFiles(printer.Handle(), 27, CXString(u"Q9"))), InFolder("tlmQ9Kq.cab"));
  EXPECT_EQ(Narrow(driver.GetDriverFiles(printer.Handle(), 26, CXString(u"Q9"))), InFolder("tlm_Q9.dll"));
  EXPECT_EQ(Narrow(driver.GetDriverFiles(CXString(u"Files"), 6, CXString())), InFolder("tlmmodel.dll"));
  EXPECT_THROW(driver.GetDriverFiles(CXString(u"NoSuchPrinter"), 6, CXString()), ExceptionPrintDriverFailure);
  EXPECT_THROW(driver.GetDriverFiles(HANDLE{}, 6, CXString()), ExceptionPrintDriverFailure);
}

TEST_F(DriverFilesTest, TextCabinetChosenByTheResourceSetting) {
  struct Case {
    std::u16string setting;
    std::string expected;
  } cases[] = {{u"vs", "tlmftxtKq.cab"}, {u"D", "tlmdtxtKq.cab"}, {u"TQ", "tlmtxtKq.cab"}, {u"X", ""}};
  for (Case const& c : cases) {
    printer.SetString(u"PrinterDriverData", u"xResDll", c.setting);
    std::string answer = Narrow(PrintDriver().GetDriverFiles(printer.Handle(), 28, CXString()));
    EXPECT_EQ(answer, c.expected.empty() ? "" : InFolder(c.expected));
  }
}

TEST_F(DriverFilesTest, DependentFilesAndProductId) {
  PrintDriver driver;
  std::vector<CXString> files = driver.GetDriverDependentFiles(printer.Handle());
  std::vector<std::string> names;
  for (CXString const& f : files) names.push_back(Narrow(f));
  EXPECT_EQ(names, (std::vector<std::string>{"tlmwfuvkq.dll", "tlmflow.dll", "settings.ini", "tlmcfg.cfg"}));
  EXPECT_EQ(driver.GetDriverDependentFiles(CXString(u"Files")).size(), 4u);
  EXPECT_EQ(Narrow(driver.GetProductUniqueIdUsedInTheDriverFilenames(printer.Handle())), "ABC");

  DriverTestPrinter bare(root, u"Bare", {u"BareDrv", u"unidrv.dll", u"unidrvui.dll", u"NODOT"});
  EXPECT_EQ(Narrow(driver.GetProductUniqueIdUsedInTheDriverFilenames(bare.Handle())), "");
  EXPECT_TRUE(driver.GetDriverDependentFiles(bare.Handle()).empty());
  EXPECT_EQ(Narrow(driver.GetDriverFiles(bare.Handle(), 8, CXString())), "");
}

TEST_F(DriverFilesTest, ProductCabinetNameAndTime) {
  PrintDriver driver;
  CXString name;
  FILETIME time{7, 7};
  EXPECT_FALSE(driver.GetProductDataCabFileNameAndFileTime(nullptr, name, &time));
  EXPECT_FALSE(driver.GetProductDataCabFileNameAndFileTime(printer.Handle(), name, nullptr));
  EXPECT_FALSE(driver.GetProductDataCabFileNameAndFileTime(printer.Handle(), name, &time));
  EXPECT_EQ(Narrow(name), "tlmABCKq.cab") << "the name is filled in all the same";
  EXPECT_EQ(time.dwLowDateTime | time.dwHighDateTime, 0u);

  std::ofstream(tlm::platform::MapPath(std::u16string(u"") + std::u16string(folder.begin(), folder.end()) +
                                       u"\\tlmABCKq.cab"))
      << "cabinet";
  EXPECT_TRUE(driver.GetProductDataCabFileNameAndFileTime(printer.Handle(), name, &time));
  EXPECT_NE(time.dwLowDateTime, 0u);
}

TEST_F(DriverFilesTest, InstallationStateRoundTrips) {
  struct Case {
    WORD stored;
    WORD readBack;
  } cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {16, 16}, {32, 32}, {64, 1}, {0, 1}};
  PrintDriver driver;
  for (Case const& c : cases) {
    PrintDriver::SetInstallationState(printer.Handle(), c.stored);
    EXPECT_EQ(driver.GetInstallationStateFromHandle(printer.Handle()), c.readBack) << c.stored;
  }
  EXPECT_EQ(Narrow(driver.GetDeviceFeatureValueString(printer.Handle(), u"xInstallCompleted")), "No");

  struct Text {
    std::u16string stored;
    WORD readBack;
  } texts[] = {{u"PHASE2CDONE", 32}, {u"no, phase1done", 1}, {u"Yes", 32}, {u"", 1}, {u"unknown", 1}};
  for (Text const& t : texts) {
    printer.SetString(u"PrinterDriverData", u"xInstallCompleted", t.stored);
    EXPECT_EQ(driver.GetInstallationStateFromHandle(printer.Handle()), t.readBack);
  }
  EXPECT_EQ(driver.GetInstallationStateFromHandle(INVALID_HANDLE_VALUE), 1u);
}

// A connection to a server's printer keeps its state in the machine-wide part of the driver's
// per-user store, below the printer's key, and leaves the server's printer data alone.
TEST_F(DriverFilesTest, AConnectionsInstallationStateGoesToTheMachineWideStore) {
  spoolershim::Scope shim;
  shim->afterGetPrinter = [](int, DWORD level, LPBYTE buffer, LPDWORD, BOOL result) {
    static WCHAR server[] = u"\\\\PrintServer";
    if (level == 4 && result && buffer) reinterpret_cast<PRINTER_INFO_4W*>(buffer)->pServerName = server;
    return result;
  };
  CXString name;
  Printer(printer.Handle()).GetPrinterName(printer.Handle(), name);
  std::u16string key = std::u16string(u"Software\\Talmo\\PrinterDriver\\") +
                       static_cast<LPCWSTR>(TalmoUtilities::ConvertPrinterNameToRegistryKey(name, printer.Handle()));
  for (WORD state : {WORD{4}, WORD{32}}) {
    EXPECT_EQ(PrintDriver::SetInstallationState(printer.Handle(), state), 1);
    WCHAR text[32] = {};
    DWORD size = sizeof text, type = 0;
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), u"xInstallCompleted", RRF_RT_ANY, &type, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(text), state == 4 ? u"Phase1Done" : u"yes");
  }
  EXPECT_TRUE(PrintDriver().GetDeviceFeatureValueString(printer.Handle(), u"xInstallCompleted").IsEmpty());
}

TEST_F(DriverFilesTest, LanguageFoldersAndProductData) {
  PrintDriver driver;
  CXString languageData = driver.GetLanguageDataFolder(printer.Handle());
  EXPECT_EQ(Narrow(languageData), Narrow(PrintDriver::GetTalmoDriverDataFilePath()) + "\\Language Data\\V5.0");

  std::u16string wide(static_cast<LPCWSTR>(languageData));
  std::filesystem::path mapped = tlm::platform::MapPath(wide);
  for (char const* name : {"de-de", "en-us", "fr-fr"}) std::filesystem::create_directories(mapped / name);
  std::ofstream(mapped / "readme.txt") << "not a folder";
  std::vector<CXString> list{CXString(u"kept")};
  PrintDriver::ListLanguageFolders(languageData, list);
  std::vector<std::string> names;
  for (CXString const& n : list) names.push_back(Narrow(n));
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "en-us");
  EXPECT_EQ(names[1], "kept");

  EXPECT_FALSE(driver.HasProductCabBeenExtracted(printer.Handle())) << "no product id";
  printer.SetString(u"PrinterDriverData", u"xProdUID", u"ABC");
  EXPECT_FALSE(driver.HasProductCabBeenExtracted(printer.Handle()));
  std::u16string dataFolder(static_cast<LPCWSTR>(PrintDriver::GetTalmoDriverDataFilePath()));
  std::filesystem::create_directories(tlm::platform::MapPath(dataFolder + u"\\Product Data\\tlmABCKq\\V5.0"));
  EXPECT_TRUE(driver.HasProductCabBeenExtracted(printer.Handle()));
  EXPECT_FALSE(driver.HasProductCabBeenExtracted(INVALID_HANDLE_VALUE));
}

}  // namespace
