// Tests of PrintDriver's capabilities and information against the spooler of a fresh system
// root: the capability word from driver records, file versions and printer data, the process-wide
// cache, the device feature values, and adding and enumerating drivers.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestPrinter.h"
#include "ExceptionClasses.h"
#include "PrintDriver.h"
#include "RunSelfAs.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using tlm::testing::DriverTestPrinter;
using tlm::testing::TestDriver;
using Word = std::uint64_t;

// Printers and drivers are set up with DriverTestPrinter, values are put in the printer data or
// the driver's record, and a PrintDriver is asked for the result. It matters which object asks: an
// object keeps bits it has determined, and a process-wide cache answers new objects of the same
// driver, so many checks use a temporary PrintDriver or a driver name of their own. Driver
// information is different, as each read must show the spooler's current state. Adding drivers
// runs in child processes under a chosen system version. Narrow cuts each character to one byte,
// which suits the ASCII texts compared here.
std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// Turns each char into one UTF-16 unit, which is right only for ASCII, such as the file names and
// numbers passed here.
std::u16string Wide(std::string const& text) { return std::u16string(text.begin(), text.end()); }

// Writes a version record beside a file that the spooler installed ("0.3.6000.16386").
void GiveVersion(CXString const& windowsPath, std::string const& version) {
  std::u16string path(static_cast<LPCWSTR>(windowsPath));
  // The temporary stream is closed at the end of this statement, so the whole record is on disk
  // before the next version query.
  std::ofstream(tlm::platform::MapPath(path + u".version")) << "[fixed]\nFileVersion = " << version << "\n";
}

// gtest builds a new fixture for each test, so printers and drivers of one test are not found by
// the next. The printers are locals of the test bodies and are therefore destroyed before the root
// they live in.
class PrintDriverTest : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root;
};

// The low four bits name the kind of driver and the higher ones depend on it and on the version.
// For unidrv, 0.3.1296.3 gives 0x1, 0.3.1296.4 adds 0x10, and 0.3.5252.0 adds 0x20 as well, making
// 0x31. For pscript5 only 0x20 is added, and 0.3.5251.65535 is still too low for it. A 6.1 version
// adds nothing, like a missing one.
TEST_F(PrintDriverTest, BaseDriverFromTheDriverRecordAndItsVersion) {
  // The driver files carry prefixes such as "a1" and are still recognised. For mxdwdrv.dll the
  // configuration file decides between 0x4 and 0x8, whatever its letter case.
  struct Case {
    std::string driverFile, configFile, version;
    Word expected;
  } cases[] = {
      {"a1unidrv.dll", "unidrvui.dll", "0.3.6000.16386", 0x31},
      {"a2unidrv.dll", "unidrvui.dll", "0.3.1296.4", 0x11},
      {"a3unidrv.dll", "unidrvui.dll", "0.3.1296.3", 0x1},
      {"a4unidrv.dll", "unidrvui.dll", "0.3.5252.0", 0x31},
      {"a5unidrv.dll", "unidrvui.dll", "6.1.7600.16385", 0x1},
      {"a6unidrv.dll", "unidrvui.dll", "", 0x1},
      {"b1pscript5.dll", "ps5ui.dll", "0.3.6000.16386", 0x222},
      {"b2pscript5.dll", "ps5ui.dll", "0.3.5251.65535", 0x202},
      {"mxdwdrv.dll", "ps5ui.dll", "", 0x424},
      {"mxdwdrv.dll", "UNIDRVUI.DLL", "", 0x428},
      {"other.dll", "otherui.dll", "", 0x0},
  };
  int n = 0;
  for (Case const& c : cases) {
    // A new driver name for each row keeps a row from being answered out of the cache entry of an
    // earlier one.
    std::u16string name = u"Base" + Wide(std::to_string(++n));
    DriverTestPrinter printer(root, name, {name, Wide(c.driverFile), Wide(c.configFile)});
    PrintDriver driver;
    if (!c.version.empty()) {
      // The installed path is known only from the spooler's answer. The named object stays alive
      // while info points into what it handed out. The version must be in place before the two
      // queries below determine the capability word.
      auto const* info = reinterpret_cast<DRIVER_INFO_2W const*>(driver.GetDriverInfo(printer.Handle(), 2));
      GiveVersion(info->pDriverPath, c.version);
    }
    EXPECT_EQ(PrintDriver().GetBaseDriverTypeFromDriverInfo2(printer.Handle()), c.expected) << c.driverFile;
    // The mask 0xF returns only the kind of driver, so 0x31 becomes 0x1 and 0x428 becomes 0x8.
    EXPECT_EQ(PrintDriver().GetDriverCapability(printer.Handle(), 0xF), c.expected & 0xF) << c.driverFile;
  }
}

TEST_F(PrintDriverTest, FixedBaseDriverAndUnknownConverterInterface) {
  DriverTestPrinter fixed(root, u"Fixed", {u"FixedDrv", u"pscript5.dll", u"ps5ui.dll"});
  Word caps = 0x21;
  fixed.SetBytes(u"PrinterDriverData", u"xBaseDriverCaps", &caps, sizeof caps);
  EXPECT_EQ(PrintDriver().GetDriverCapability(fixed.Handle(), 0xF), 0x1u);
  EXPECT_EQ(PrintDriver().GetBaseDriverTypeFromDriverInfo2(fixed.Handle()), 0x21u);

  // For mxdwdrv.dll the configuration file has to tell the kind of converter. An unknown one
  // raises an exception, while an unknown driver file such as other.dll simply gives 0.
  DriverTestPrinter odd(root, u"Odd", {u"OddConverter", u"mxdwdrv.dll", u"mystery.dll"});
  EXPECT_THROW(PrintDriver().GetDriverCapability(odd.Handle(), 0xF), ExceptionPrintDriverFailure);
  EXPECT_THROW(PrintDriver().GetDriverCapability(nullptr, 0xF), ExceptionPrintDriverFailure);
  EXPECT_THROW(PrintDriver().GetDriverCapability(INVALID_HANDLE_VALUE, 0x7C0), ExceptionPrintDriverFailure);
}

// Texts are matched without regard to case, and PostScript wins over PCLXL even when it is named
// second. The yes/no groups have a bit for each answer, and any text tried here other than yes,
// even an empty one, counts as no. PDL and colour texts that are not recognised give 0, which
// means undetermined.
TEST_F(PrintDriverTest, GroupsFromThePrinterData) {
  DriverTestPrinter printer(root, u"Groups", {u"GroupsDrv"});
  struct Case {
    std::u16string value, text;
    Word (PrintDriver::*query)(HANDLE);
    Word expected;
  } cases[] = {
      {u"xPDL", u"PostScript", &PrintDriver::GetPDLTypeFromHandle, 0x200},
      {u"xPDL", u"PCLXL and POSTSCRIPT", &PrintDriver::GetPDLTypeFromHandle, 0x200},
      {u"xPDL", u"hpgl2", &PrintDriver::GetPDLTypeFromHandle, 0x80},
      {u"xPDL", u"PclXl", &PrintDriver::GetPDLTypeFromHandle, 0x40},
      {u"xPDL", u"XRaster", &PrintDriver::GetPDLTypeFromHandle, 0x100},
      {u"xPDL", u"XPS", &PrintDriver::GetPDLTypeFromHandle, 0x400},
      {u"xPDL", u"text", &PrintDriver::GetPDLTypeFromHandle, 0x0},
      {u"xColor", u"Color", &PrintDriver::GetColorModeFromHandle, 0x800},
      {u"xColor", u"MONOCHROME", &PrintDriver::GetColorModeFromHandle, 0x1000},
      {u"xColor", u"grey", &PrintDriver::GetColorModeFromHandle, 0x0},
      {u"xInbox", u"Yes", &PrintDriver::GetInboxModeFromHandle, 0x4000},
      {u"xInbox", u"no", &PrintDriver::GetInboxModeFromHandle, 0x2000},
      {u"xLibera", u"yes", &PrintDriver::GetLiberaModeFromHandle, 0x40000},
      {u"xLibera", u"", &PrintDriver::GetLiberaModeFromHandle, 0x20000},
      {u"xPrintProc", u"YES", &PrintDriver::GetPrintProcessorInstalledFromHandle, 0x10000},
      {u"xPrintProc", u"nope", &PrintDriver::GetPrintProcessorInstalledFromHandle, 0x8000},
  };
  for (Case const& c : cases) {
    printer.SetString(u"PrinterDriverData", c.value, c.text);
    // The rows share one printer and one driver, so each query needs a new object that has no bits
    // yet. That the answers change from row to row also shows that these queries read the printer
    // data and not the cache entry of the driver.
    EXPECT_EQ((PrintDriver().*c.query)(printer.Handle()), c.expected) << Narrow(CXString(c.text.c_str()));
  }
  // Without "xPDL" the directory's print languages decide.
  printer.SetString(u"PrinterDriverData", u"xPDL", u"");
  // An empty xPDL counts as not set. Both languages listed here are known, yet the answer is the
  // single bit of HPGL2, 0x80, and not a combination with 0x40.
  printer.SetMultiString(u"DsDriver", u"printLanguage", {u"HPGL2", u"PCLXL"});
  EXPECT_EQ(PrintDriver().GetPDLTypeFromHandle(printer.Handle()), 0x80u);
  // The print-processor bits, once known, are answered without reading.
  PrintDriver known;
  printer.SetString(u"PrinterDriverData", u"xPrintProc", u"yes");
  // This first call, by name, stores the answer in the object. The call by handle after the value
  // has changed to no must still give the stored 0x10000.
  EXPECT_EQ(known.GetPrintProcessorInstalledFromName(CXString(u"Groups")), 0x10000u);
  printer.SetString(u"PrinterDriverData", u"xPrintProc", u"no");
  EXPECT_EQ(known.GetPrintProcessorInstalledFromHandle(printer.Handle()), 0x10000u);
  // A printer that cannot be opened counts as having no print processor. This query does not
  // throw, unlike GetDriverCapability by name.
  EXPECT_EQ(PrintDriver().GetPrintProcessorInstalledFromName(CXString(u"NoSuchPrinter")), 0x8000u);
}

TEST_F(PrintDriverTest, TheCacheAnswersLaterObjectsOfTheSameDriver) {
  DriverTestPrinter first(root, u"Cached1", {u"CachedDrv", u"pscript5.dll", u"ps5ui.dll"});
  first.SetString(u"PrinterDriverData", u"xColor", u"color");
  first.SetString(u"PrinterDriverData", u"xInbox", u"yes");
  PrintDriver early;
  // The expected word is 0x4A02: 0x202 from the PostScript driver files, 0x800 for colour and
  // 0x4000 for inbox. No xPDL is set, so the 0x200 comes from the base driver. The call also fills
  // the cache entry that the second printer is answered from.
  EXPECT_EQ(early.GetCapabilities(first.Handle()), 0x202u | 0x800u | 0x4000u);

  // A second printer of the same driver, with other data, is answered from the cache.
  DriverTestPrinter second(root, u"Cached2", {u"CachedDrv", u"pscript5.dll", u"ps5ui.dll"});
  second.SetString(u"PrinterDriverData", u"xColor", u"monochrome");
  PrintDriver later;
  // The second printer's own data says monochrome, which would be 0x1000. The answer 0x800 can
  // only come from the first printer of this driver.
  EXPECT_EQ(later.GetDriverCapability(second.Handle(), 0x1800), 0x800u);
  EXPECT_EQ(later.GetDriverCapability(second.Handle(), 0x7C0), 0x200u);
  EXPECT_EQ(later.GetDriverCapability(second.Handle(), 0x1), 0u) << "a mask outside the groups";

  // A colour group that determined nothing is determined again.
  DriverTestPrinter grey(root, u"Grey", {u"GreyDrv"});
  grey.SetString(u"PrinterDriverData", u"xColor", u"grey");
  PrintDriver asking;
  // A 0 in the colour group must not be kept as an answer. After the text changes to Color, the
  // same object has to find 0x800.
  EXPECT_EQ(asking.GetDriverCapability(grey.Handle(), 0x1800), 0u);
  grey.SetString(u"PrinterDriverData", u"xColor", u"Color");
  EXPECT_EQ(asking.GetDriverCapability(grey.Handle(), 0x1800), 0x800u);
  EXPECT_EQ(PrintDriver().GetDriverCapability(CXString(u"Grey"), 0x1800), 0x800u);
  EXPECT_THROW(PrintDriver().GetDriverCapability(CXString(u"NoSuchPrinter"), 0x1800), ExceptionPrintDriverFailure);
}

// If the cache took an empty driver name as a key, both printers would share one entry, and the
// second query would answer 0x40 from the first instead of 0x200.
TEST_F(PrintDriverTest, DriversWithoutReadableNamesShareNoCacheEntry) {
  DriverTestPrinter pclxl(root, u"Broken1", {u"BrokenDrv1"});
  DriverTestPrinter postscript(root, u"Broken2", {u"BrokenDrv2"});
  pclxl.SetString(u"PrinterDriverData", u"xPDL", u"pclxl");
  postscript.SetString(u"PrinterDriverData", u"xPDL", u"postscript");
  // Both drivers' records vanish behind the spooler's back: their information cannot be read.
  std::u16string drivers = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\";
  // The records are deleted only after both printers are set up, since creating a printer needs
  // its driver.
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, (drivers + u"BrokenDrv1").c_str()), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, (drivers + u"BrokenDrv2").c_str()), ERROR_SUCCESS);
  // Confirms the starting point of the test: the printer still opens, but its driver no longer has
  // a readable name.
  ASSERT_EQ(Narrow(PrintDriver().GetDriverName(pclxl.Handle())), "");

  EXPECT_EQ(PrintDriver().GetDriverCapability(pclxl.Handle(), 0x7C0), 0x40u);
  EXPECT_EQ(PrintDriver().GetDriverCapability(postscript.Handle(), 0x7C0), 0x200u);
}

// A missing value and a value of the wrong type both read as the empty result of the type asked
// for: an empty text, an empty list, or 0. A DWORD result of 0 therefore does not tell a stored
// zero from an absent value.
TEST_F(PrintDriverTest, DeviceFeatureValuesByType) {
  DriverTestPrinter printer(root, u"Values", {u"ValuesDrv"});
  printer.SetString(u"PrinterDriverData", u"text", u"hello");
  printer.SetMultiString(u"PrinterDriverData", u"list", {u"one", u"", u"two"});
  printer.SetDword(u"PrinterDriverData", u"number", 7);
  printer.SetDword(u"PrinterDriverData", u"zero", 0);
  printer.SetString(u"Other", u"text", u"elsewhere");
  HANDLE h = printer.Handle();
  PrintDriver driver;

  EXPECT_EQ(Narrow(driver.GetDeviceFeatureValueString(h, u"text")), "hello");
  EXPECT_EQ(Narrow(driver.GetDeviceFeatureValueStringEx(h, u"Other", u"text")), "elsewhere");
  EXPECT_EQ(Narrow(driver.GetDeviceFeatureValueString(h, u"number")), "") << "a REG_DWORD is no text";
  EXPECT_EQ(Narrow(driver.GetDeviceFeatureValueString(h, u"missing")), "");
  std::vector<CXString> list = driver.GetDeviceFeatureValueStrings(h, u"list");
  // The empty entry in the middle is skipped and does not end the list, so "two" is still found.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Narrow(list[0]) + "," + Narrow(list[1]), "one,two");
  EXPECT_TRUE(driver.GetDeviceFeatureValueStrings(h, u"text").empty());
  EXPECT_EQ(driver.GetDeviceFeatureValueDWORD(h, u"number"), 7u);
  EXPECT_EQ(driver.GetDeviceFeatureValueDWORD(h, u"text"), 0u);
  EXPECT_EQ(driver.GetDeviceFeatureValueDWORDEx(CXString(u"Values"), u"PrinterDriverData", u"number"), 7u);

  // True exactly for a value that is not 0.
  EXPECT_TRUE(driver.GetDeviceFeatureValueBOOL(h, u"number"));
  EXPECT_FALSE(driver.GetDeviceFeatureValueBOOL(h, u"zero"));
  EXPECT_FALSE(driver.GetDeviceFeatureValueBOOL(h, u"missing"));
  EXPECT_TRUE(driver.GetDeviceFeatureValueBOOLEx(CXString(u"Values"), u"PrinterDriverData", u"number"));

  EXPECT_EQ(Narrow(driver.GetDeviceFeatureValueString(CXString(u"Values"), u"text")), "hello");
  // The overload by name answers an unknown printer with an empty text and does not throw.
  EXPECT_EQ(Narrow(driver.GetDeviceFeatureValueString(CXString(u"NoSuchPrinter"), u"text")), "");
}

// The queries differ in how they treat a bad handle: GetDriverName answers an empty text for null,
// while GetDriverInfo and GetDisplayableDriverVersion throw.
TEST_F(PrintDriverTest, DriverInformationAndFolders) {
  DriverTestPrinter printer(root, u"Info", {u"InfoDrv"});
  PrintDriver driver;
  EXPECT_EQ(Narrow(driver.GetDriverName(printer.Handle())), "InfoDrv");
  EXPECT_EQ(Narrow(driver.GetDriverName(CXString(u"Info"))), "InfoDrv");
  EXPECT_EQ(Narrow(driver.GetDriverName(CXString(u"NoSuchPrinter"))), "");
  EXPECT_EQ(Narrow(driver.GetDriverName(nullptr)), "");
  EXPECT_THROW(driver.GetDriverInfo(nullptr, 2), ExceptionPrintDriverFailure);

  CXString root3 = PrintDriver::GetPrinterDriverDirectoryRoot();
  EXPECT_TRUE(Narrow(root3).ends_with("\\3")) << Narrow(root3);
  EXPECT_EQ(Narrow(PrintDriver::GetTalmoDriverDataFilePath()), Narrow(root3) + "\\Talmo");
  EXPECT_EQ(Narrow(PrintDriver::GetTalmoDriverDataFilePathFromHandle(nullptr)), Narrow(root3) + "\\Talmo");
  CXString folder = driver.GetDriverPathFromHandle(printer.Handle());
  auto const* info = reinterpret_cast<DRIVER_INFO_3W const*>(driver.GetDriverInfo(printer.Handle(), 3));
  // The folder comes back without a closing backslash, so folder, separator and file name together
  // must equal the path in the driver record.
  EXPECT_EQ(Narrow(folder) + "\\unidrv.dll", Narrow(CXString(info->pDriverPath)));
  EXPECT_EQ(Narrow(PrintDriver::GetDisplayableDriverVersion()), "5.173.11.0N 2010.06.07");
  EXPECT_THROW(driver.GetDisplayableDriverVersion(INVALID_HANDLE_VALUE), ExceptionPrintDriverFailure);
  EXPECT_EQ(Narrow(driver.GetDisplayableDriverVersion(printer.Handle())), "??.??.??.??") << "no plug-in file";
  EXPECT_EQ(Narrow(driver.GetDriverLanguageString(printer.Handle())), "Unknown");
  EXPECT_FALSE(driver.IsWcsSupported(printer.Handle())) << "no colour";
}

// The driver information a process reads again for a printer, through any handle, is what the
// spooler answers now: every change of the printer's driver or of the driver's record shows at
// the next read, whoever made it, and an answer handed out stays whole after later reads.
TEST_F(PrintDriverTest, DriverInformationReadAgainIsTheSpoolersCurrentAnswer) {
  DriverTestPrinter first(root, u"Shared", {u"FirstDrv"});
  DriverTestPrinter other(root, u"Other", {u"SecondDrv", u"unidrv.dll", u"unidrvui.dll", u"second.gpd"});
  // A new PrintDriver for each call means that nothing an earlier object remembers can answer. The
  // names are copied into the result before the object goes out of scope. Level 6 can be read
  // through the level 3 structure because its leading fields are the same.
  auto nameThrough = [](HANDLE handle, DWORD level = 3) {
    PrintDriver driver;
    auto const* info = reinterpret_cast<DRIVER_INFO_3W const*>(driver.GetDriverInfo(handle, level));
    return Narrow(CXString(info->pName)) + "|" + Narrow(CXString(info->pDataFile));
  };
  // The name is taken by value because OpenPrinterW wants a writable string. The caller owns the
  // handle and has to close it.
  auto fresh = [](std::u16string name) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &handle, nullptr));
    return handle;
  };
  std::string const firstAnswer = nameThrough(first.Handle());
  EXPECT_TRUE(firstAnswer.starts_with("FirstDrv|")) << firstAnswer;
  EXPECT_TRUE(firstAnswer.ends_with("tlmdata.gpd")) << firstAnswer;

  // An answer handed out before stays whole while later reads replace what the process keeps.
  PrintDriver early;
  // The object early lives to the end of the test, so kept can be compared after every later
  // change.
  auto const* kept = reinterpret_cast<DRIVER_INFO_3W const*>(early.GetDriverInfo(first.Handle(), 3));

  HANDLE again = fresh(u"Shared");
  EXPECT_EQ(nameThrough(again), firstAnswer) << "another handle of the same printer";
  EXPECT_TRUE(nameThrough(again, 6).starts_with("FirstDrv|")) << "another level";

  // The printer moves to the other driver: the next read, through the same handle, sees it.
  {
    DWORD needed = 0;
    // This call is meant to fail: with no buffer it only reports the size needed for the second
    // one.
    GetPrinterW(first.Handle(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(first.Handle(), 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    std::u16string driverName = u"SecondDrv";
    // Only this pointer is replaced, and the other fields still point into buffer. Both buffer and
    // driverName must therefore live until SetPrinterW returns.
    info->pDriverName = driverName.data();
    ASSERT_TRUE(SetPrinterW(first.Handle(), 2, buffer.data(), 0)) << GetLastError();
  }
  EXPECT_TRUE(nameThrough(again).starts_with("SecondDrv|")) << nameThrough(again);
  EXPECT_TRUE(nameThrough(first.Handle()).ends_with("second.gpd"));

  // Another connection (another thread; a process commits the same way) changes the driver's record.
  std::thread writer([] {
    HKEY key = nullptr;
    std::u16string path = std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64"
                                         u"\\Drivers\\Version-3\\SecondDrv");
    // ASSERT_EQ returns from the lambda only, which ends the writer thread and not the test.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    std::u16string data = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\moved.gpd";
    // The size is in bytes and includes the closing null: the character count plus one, times two.
    EXPECT_EQ(RegSetValueExW(key, u"Data File", 0, REG_SZ, reinterpret_cast<BYTE const*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  });
  // The join comes before the reads, so the change is complete when they start.
  writer.join();
  EXPECT_TRUE(nameThrough(again).ends_with("moved.gpd")) << nameThrough(again);
  // This printer uses SecondDrv as well and was never changed itself, so a change to the driver's
  // record has to reach each printer of that driver.
  EXPECT_TRUE(nameThrough(other.Handle()).ends_with("moved.gpd"));
  ClosePrinter(again);

  // By now the printer has changed its driver and that driver its data file, but the first answer
  // must still hold the old names.
  EXPECT_EQ(Narrow(CXString(kept->pName)), "FirstDrv");
  EXPECT_TRUE(Narrow(CXString(kept->pDataFile)).ends_with("tlmdata.gpd"));

  // A printer of the same name in another system root answers its own driver.
  {
    tlm::testing::TempRoot second;
    // The printer has the same name as the first one in this test, so a kept answer found by
    // printer name alone would wrongly give the driver of the other root.
    DriverTestPrinter elsewhere(second, u"Shared", {u"ThirdDrv"});
    EXPECT_TRUE(nameThrough(elsewhere.Handle()).starts_with("ThirdDrv|"));
  }
}

// Threads that read the information of two printers at once each get their own printer's whole
// answer while the other threads' reads replace what the process keeps.
TEST_F(PrintDriverTest, ThreadsReadingDriverInformationAtOnceGetTheirOwnPrintersAnswer) {
  DriverTestPrinter a(root, u"Left", {u"LeftDrv"});
  DriverTestPrinter b(root, u"Right", {u"RightDrv"});
  // The threads only count failures, and the single check is made after all of them have been
  // joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Threads with even and odd numbers start on different printers and then alternate, so
        // both printers are read at the same time throughout the 200 reads.
        bool left = (i + t) % 2 == 0;
        HANDLE handle = nullptr;
        std::u16string name = left ? u"Left" : u"Right";
        if (!OpenPrinterW(name.data(), &handle, nullptr)) {
          ++wrong;
          continue;
        }
        // An exception that left the thread function would end the whole process, so it is counted
        // as a wrong answer instead.
        try {
          PrintDriver driver;
          // Every third pass asks for level 6, so answers of two levels and two printers keep
          // replacing each other.
          auto const* info = reinterpret_cast<DRIVER_INFO_3W const*>(driver.GetDriverInfo(handle, i % 3 == 0 ? 6 : 3));
          if (Narrow(CXString(info->pName)) != (left ? "LeftDrv" : "RightDrv")) ++wrong;
        } catch (ExceptionPrintDriverFailure const&) {
          ++wrong;
        }
        ClosePrinter(handle);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Both printers are set to colour and differ only in the last file list of the driver, so the
// result depends on the presence of TLMGMP01.DLL.
TEST_F(PrintDriverTest, ColourManagementThroughTheMakersModule) {
  DriverTestPrinter colour(root, u"Wcs", {u"WcsDrv", u"unidrv.dll", u"unidrvui.dll", u"tlmdata.gpd", {u"TLMGMP01.DLL"}});
  colour.SetString(u"PrinterDriverData", u"xColor", u"color");
  EXPECT_TRUE(PrintDriver().IsWcsSupported(colour.Handle()));
  DriverTestPrinter plain(root, u"NoWcs", {u"NoWcsDrv", u"unidrv.dll", u"unidrvui.dll", u"tlmdata.gpd", {u"other.dll"}});
  plain.SetString(u"PrinterDriverData", u"xColor", u"color");
  EXPECT_FALSE(PrintDriver().IsWcsSupported(plain.Handle()));
}

TEST_F(PrintDriverTest, LanguageOfTheTextLibraryTravelsWithTheWord) {
  DriverTestPrinter printer(root, u"Language", {u"LanguageDrv"});
  printer.SetString(u"PrinterDriverData", u"xResDll", u"Tq");
  printer.SetString(u"PrinterDriverData", u"xPDL", u"pclxl");
  // The library path is built from the printer's data, so xResDll has to be set before this call.
  CXString library = TextResourceLoader::GenerateTextDllFilePath(printer.Handle());
  ASSERT_FALSE(library.IsEmpty());
  std::filesystem::path file = tlm::platform::MapPath(std::u16string(static_cast<LPCWSTR>(library)));
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "library";
  // The library itself is plain text here. Its language, 0x0407, comes from this record beside it.
  std::ofstream(file.string() + ".version") << "[fixed]\nFileVersion = 1.0.0.0\n[translation]\nLanguage = 0x0407\n"
                                               "CodePage = 1252\n";
  PrintDriver first;
  EXPECT_EQ(first.GetDriverLanguage(printer.Handle()), 0x0407u);
  EXPECT_EQ(Narrow(first.GetDriverLanguageString(printer.Handle())), "German");
  EXPECT_EQ(first.GetDriverCapability(printer.Handle(), 0x7C0), 0x40u);  // stores the word with its language

  // With the record gone, the library can no longer supply 0x0407, so an object that still answers
  // it must have it from the cache.
  std::filesystem::remove(file.string() + ".version");
  PrintDriver second;
  // This call has to come first: it loads the cached word, and its language with it, into the
  // object. The new object in the last check skips it and gets 0.
  EXPECT_EQ(second.GetDriverCapability(printer.Handle(), 0x7C0), 0x40u);
  EXPECT_EQ(second.GetDriverLanguage(printer.Handle()), 0x0407u) << "answered from the cached word";
  EXPECT_EQ(PrintDriver().GetDriverLanguage(printer.Handle()), 0u) << "a new object reads the library again";
}

TEST_F(PrintDriverTest, EnumeratingDrivers) {
  // The buffer and the count start with leftover values, so the checks show that an empty result
  // really clears both.
  ByteBuffer buffer(4, 1);
  DWORD count = 9;
  EXPECT_TRUE(PrintDriver::EnumeratePrinterDrivers(2, buffer, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(buffer.empty());
  EXPECT_FALSE(PrintDriver::EnumeratePrinterDrivers(2, buffer, nullptr));

  ASSERT_TRUE(DriverTestPrinter::InstallDriver(root, {u"EnumOne"}));
  ASSERT_TRUE(DriverTestPrinter::InstallDriver(root, {u"EnumTwo", u"pscript5.dll", u"ps5ui.dll"}));
  ASSERT_TRUE(PrintDriver::EnumeratePrinterDrivers(2, buffer, &count));
  ASSERT_EQ(count, 2u);
  auto const* drivers = reinterpret_cast<DRIVER_INFO_2W const*>(buffer.data());
  std::vector<std::string> names = {Narrow(CXString(drivers[0].pName)), Narrow(CXString(drivers[1].pName))};
  // The order in which the spooler lists drivers is not part of the check, so the names are sorted
  // first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"EnumOne", "EnumTwo"}));

  // A level that does not exist must also clear the count and the buffer, which still hold the two
  // drivers from the call above.
  EXPECT_FALSE(PrintDriver::EnumeratePrinterDrivers(77, buffer, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(buffer.empty());
}

// Run in a child process, since the operating system is detected once per process: installs the
// model from the INF file and reports through the exit status whether the answers matched.
TEST(PrintDriverChild, AddDriver) {
  // The parent sets this variable to "1" or "0" to say whether the adds should succeed. Without
  // it, as in a normal run of all tests, there is no prepared INF file and the test is skipped.
  const char* expected = std::getenv("TLM_EXPECT_ADDED");
  if (!expected) GTEST_SKIP() << "runs only as the child of AddingADriverFromAnInfFile";
  bool const added = std::string(expected) == "1";
  // Every value is one argument of the printer UI's command line, a quote in it too.
  for (LPCWSTR model : {u"Talmo Model 1", uR"(Talmo "Quoted" 3)"})
    EXPECT_EQ(PrintDriver::AddPrintDriver(CXString(u"talmo.inf"), CXString(model), CXString(u"C:\\inf")), added)
        << Narrow(CXString(model));
  ByteBuffer buffer;
  DWORD count = 0;
  ASSERT_TRUE(PrintDriver::EnumeratePrinterDrivers(1, buffer, &count));
  // Two drivers are expected when adding works: Talmo Model 1 and the one with quotes in its name.
  EXPECT_EQ(count, added ? 2u : 0u);
  // Values that would close their quotes add no options: they name no model of the INF file, no
  // file, or (a closing backslash) no name a driver may have, and nothing is installed or removed.
  EXPECT_FALSE(PrintDriver::AddPrintDriver(CXString(u"talmo.inf"), CXString(uR"(Talmo Model 2\)"), CXString(u"C:\\inf")));
  // If the quote ended the argument, the rest would be read as options that delete Talmo Model 1,
  // and the final count would fall from 2 to 1.
  EXPECT_FALSE(PrintDriver::AddPrintDriver(CXString(u"talmo.inf"), CXString(u"Talmo\" /dd /m \"Talmo Model 1"),
                                           CXString(u"C:\\inf")));
  EXPECT_FALSE(PrintDriver::AddPrintDriver(CXString(u"talmo.inf\" /y \""), CXString(u"Talmo Model 1"),
                                           CXString(u"C:\\inf")));
  EXPECT_FALSE(PrintDriver::AddPrintDriver(CXString(u"missing.inf"), CXString(u"Talmo Model 1"), CXString(u"C:\\inf")));
  // Counted again because a refused call returning false does not by itself show that the
  // installed drivers were left alone.
  ASSERT_TRUE(PrintDriver::EnumeratePrinterDrivers(1, buffer, &count));
  EXPECT_EQ(count, added ? 2u : 0u);
}

TEST_F(PrintDriverTest, AddingADriverFromAnInfFile) {
  // This host folder is what the child process addresses as C:\inf.
  std::filesystem::path inf = root.Path() / "c" / "inf";
  std::filesystem::create_directories(inf);
  std::ofstream(inf / "talmo.inf") << "[Version]\nSignature=\"$Windows NT$\"\n[Manufacturer]\nTalmo=Models\n"
                                    << "[Models]\nTalmo Model 1 = INSTALL_M1\nTalmo Model 2\\ = INSTALL_M1\n"
                                    << "Talmo \"Quoted\" 3 = INSTALL_M1\n[INSTALL_M1]\n"
                                    << "DriverFile = unidrv.dll\nDataFile = tlm1.gpd\nConfigFile = unidrvui.dll\n";
  // The install section names these three files, so they must exist beside the INF file. Their
  // content is only a placeholder.
  for (char const* file : {"unidrv.dll", "tlm1.gpd", "unidrvui.dll"}) std::ofstream(inf / file) << "file";

  struct Case {
    char const *major, *minor, *architecture, *added;
  } cases[] = {
      {"6", "1", "x86", "0"},   // Windows 7, 32-bit: a driver for "Windows NT x86", which this spooler does not keep
      {"10", "0", "x64", "0"},  // a system the command lines do not know
      {"6", "1", "x64", "1"},   // Windows 7, 64-bit
  };
  // The one system where adding works comes last. Its two drivers stay in the root, and a later
  // case that expects nothing to be added would count them.
  for (Case const& c : cases) {
    // The profile has to be set before the child starts, because the child detects its system once
    // and keeps the answer.
    tlm::platform::HostProfile::Set("system", "major_version", c.major);
    tlm::platform::HostProfile::Set("system", "minor_version", c.minor);
    tlm::platform::HostProfile::Set("system", "architecture", c.architecture);
    // An exit status of 0 means that the checks in the child passed. A skipped test also ends with
    // 0, so the variable must be handed over for this result to mean anything.
    EXPECT_EQ(tlm::testing::RunSelfAs("installer.exe", "PrintDriverChild.AddDriver",
                                      {std::string("TLM_EXPECT_ADDED=") + c.added}),
              0)
        << c.major << "." << c.minor << " " << c.architecture;
  }
}

TEST_F(PrintDriverTest, DriverStoreBackupIsNotProvided) {
  EXPECT_THROW(PrintDriver::BackupDriverStore(CXString(u"x")), ExceptionPrintDriverFailure);
  // HANDLE{} is a null handle that picks the overload taking a handle, so both forms of each
  // function are covered.
  EXPECT_THROW(PrintDriver::BackupDriverStore(HANDLE{}), ExceptionPrintDriverFailure);
  EXPECT_THROW(PrintDriver::RestoreDriverStore(CXString(u"x")), ExceptionPrintDriverFailure);
  EXPECT_THROW(PrintDriver::RestoreDriverStore(HANDLE{}), ExceptionPrintDriverFailure);
}

}  // namespace
