// Tests of Printer's print-processor queries, raw default DEVMODEs and the clearing of the
// per-user DEVMODE caches, against the spooler and registry layers in a fresh root.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Printer.h"
#include "PrinterFailureSite.h"
#include "SpoolerFixture.h"
#include "SpoolerShim.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"

namespace {

using namespace spoolertest;

constexpr char16_t kUserA[] = u"S-1-22-1-4101";
constexpr char16_t kUserB[] = u"S-1-22-1-4102";
constexpr char16_t kMergedDms[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\Talmo Test Printer\\MergedDms";

class DevmodeTest : public SpoolerFixture {};

// A DEVMODE of the public size with `extra` private bytes, each private byte `fill`.
std::vector<BYTE> MakeDevmode(WORD extra, BYTE fill, short copies) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, fill);
  DEVMODEW devmode{};
  static_assert(sizeof(kPrinter) <= sizeof(devmode.dmDeviceName));
  std::memcpy(devmode.dmDeviceName, kPrinter, sizeof(kPrinter));
  devmode.dmSize = sizeof(DEVMODEW);
  devmode.dmDriverExtra = extra;
  devmode.dmFields = DM_COPIES;
  devmode.dmCopies = copies;
  std::memcpy(bytes.data(), &devmode, sizeof(devmode));
  return bytes;
}

bool StoreDevmode(DWORD level, std::vector<BYTE>& devmode) {
  Handle printer(kPrinter, level == 8 ? PRINTER_ALL_ACCESS : 0);
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
  return ::SetPrinterW(printer.get(), level, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

short CopiesOf(ByteBuffer const& devmode) { return reinterpret_cast<DEVMODEW const*>(devmode.data())->dmCopies; }

// Subkeys and values of a key of the current user, or -1 each when it does not open.
std::pair<int, int> CountsOf(std::u16string const& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {-1, -1};
  DWORD subkeys = 0, values = 0;
  ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
  ::RegCloseKey(key);
  return {static_cast<int>(subkeys), static_cast<int>(values)};
}

void FillCaches() {
  for (auto sub : {u"\\1stLevel", u"\\2ndLevel"}) {
    std::u16string path = std::u16string(kMergedDms) + sub;
    DWORD one = 1;
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), u"entry", REG_DWORD, &one, 4));
  }
}

TEST_F(DevmodeTest, PrintProcessorsAreComparedWithoutCase) {
  EXPECT_TRUE(Printer::IsPrintProcessorInstalled(CXString(u"WINPRINT")));
  EXPECT_FALSE(Printer::IsPrintProcessorInstalled(CXString(u"NoSuchProcessor")));

  Printer printer(CXString(kPrinter), false);
  HANDLE handle = printer.GetPrinterHandle();
  CXString name;
  ASSERT_TRUE(printer.GetPrintProcessorName(name));
  EXPECT_EQ(0, name.CompareNoCase(u"winprint"));
  EXPECT_TRUE(printer.IsUsingWinPrintPrintProcessor(handle));
  EXPECT_FALSE(printer.IsUsingMs_XpsPrintProcessor(handle));
  EXPECT_FALSE(printer.IsUsingTalmoOrlenthPrintProcessor(handle));

  // The handle may only use the printer: the switch goes through a second, all-access handle.
  EXPECT_TRUE(printer.SetPrintProcessorName(handle, CXString(u"WinPrint")));
  EXPECT_TRUE(printer.GetPrintProcessorName(CXString(kPrinter), name));
  EXPECT_EQ(CXString(u"WinPrint"), name);
  EXPECT_TRUE(printer.IsUsingWinPrintPrintProcessor(handle));
  EXPECT_FALSE(printer.GetPrintProcessorName(CXString(u"No Such Printer"), name));
  EXPECT_TRUE(name.IsEmpty());

  ActingUser user(kStandardUser);
  EXPECT_FALSE(printer.SetPrintProcessorName(CXString(kPrinter), CXString(u"winprint")));
}

TEST_F(DevmodeTest, RawDefaultsAreTheWholeDevmodeOfThePrinterOrTheUser) {
  std::vector<BYTE> printerWide = MakeDevmode(24, 0x5A, 3);
  ASSERT_TRUE(StoreDevmode(8, printerWide));
  Handle handle(kPrinter);

  ByteBuffer system = Printer::GetRawSystemDefaultDevmode(handle.get());
  EXPECT_EQ(sizeof(DEVMODEW) + 24, system.size());
  EXPECT_EQ(ByteBuffer(printerWide.data(), static_cast<DWORD>(printerWide.size())), system);

  // Per user: A's own preferences, B (who never saved any) the printer-wide default.
  {
    ActingUser user(kUserA);
    std::vector<BYTE> own = MakeDevmode(8, 0x11, 7);
    ASSERT_TRUE(StoreDevmode(9, own));
    Handle mine(kPrinter);
    ByteBuffer a = Printer::GetRawUserDefaultDevmode(mine.get());
    EXPECT_EQ(sizeof(DEVMODEW) + 8, a.size());
    EXPECT_EQ(7, CopiesOf(a));
  }
  {
    ActingUser user(kUserB);
    Handle theirs(kPrinter);
    EXPECT_EQ(system, Printer::GetRawUserDefaultDevmode(theirs.get()));
  }
}

TEST_F(DevmodeTest, DevmodesThatDoNotFitWhatTheSpoolerReturnedAreRefused) {
  std::vector<BYTE> printerWide = MakeDevmode(24, 0x5A, 3);
  ASSERT_TRUE(StoreDevmode(8, printerWide));
  Handle handle(kPrinter);
  struct Case {
    WORD size;
    WORD extra;
    int line;  // 0: accepted
  } const cases[] = {{sizeof(DEVMODEW), 24, 0},
                     {sizeof(DEVMODEW), 0xFFFF, 417},
                     {0xFFFF, 0xFFFF, 417},
                     {0xFFFF, 0, 417},
                     {0, 0, 417}};
  for (auto const& c : cases) {
    spoolershim::Scope shim;
    shim->afterGetPrinter = [&](int, DWORD level, LPBYTE buffer, LPDWORD, BOOL result) {
      if (level == 8 && result && buffer) {
        DEVMODEW* devmode = reinterpret_cast<PRINTER_INFO_8W*>(buffer)->pDevMode;
        if (devmode) {
          devmode->dmSize = c.size;
          devmode->dmDriverExtra = c.extra;
        }
      }
      return result;
    };
    EXPECT_EQ(c.line, SiteOf([&] { Printer::GetRawSystemDefaultDevmode(handle.get()); })) << c.size << "+" << c.extra;
  }
}

TEST_F(DevmodeTest, FirstLevelClearingStampsTheTimeAndKeepsOtherUsersCaches) {
  {
    ActingUser user(kUserB);
    FillCaches();
  }
  ActingUser user(kUserA);
  Printer printer(CXString(kPrinter), false);
  DWORD before = ::GetTickCount();
  EXPECT_TRUE(printer.ClearDevmode1stLevelCache()) << "no cache yet is a cleared cache";
  EXPECT_EQ(std::make_pair(0, 1), CountsOf(kMergedDms)) << "only the time stamp";
  DWORD stamp = 0, size = sizeof(stamp);
  ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, kMergedDms, u"1stLevelLastTimeCleared", RRF_RT_REG_DWORD,
                                          nullptr, &stamp, &size));
  EXPECT_LE(stamp - before, 60000u);

  FillCaches();
  EXPECT_TRUE(printer.ClearDevmode1stLevelCache());
  EXPECT_EQ(std::make_pair(1, 1), CountsOf(kMergedDms)) << "the merge cache stays";
  EXPECT_EQ(-1, CountsOf(std::u16string(kMergedDms) + u"\\1stLevel").first);

  ActingUser other(kUserB);
  EXPECT_EQ(std::make_pair(2, 0), CountsOf(kMergedDms)) << "another user's caches stay";
}

TEST_F(DevmodeTest, MergeCacheClearingWorksWithoutTheClientsImpersonation) {
  FillCaches();
  Printer printer(CXString(kPrinter), false);
  EXPECT_TRUE(printer.ClearDevmodeMergeCache());
  EXPECT_EQ(std::make_pair(0, 1), CountsOf(kMergedDms)) << "both levels are gone";
  EXPECT_TRUE(printer.ClearDevmodeMergeCache()) << "nothing left to clear";

  // A client's request clears the caches of the process's own user, then acts for the client again.
  FillCaches();
  ActingUser user(kUserA);
  EXPECT_TRUE(printer.ClearDevmodeMergeCache());
  EXPECT_EQ(std::u16string(kUserA), tlm::platform::CurrentUserSid());
  tlm::platform::ClearThreadActingUser();
  EXPECT_EQ(std::make_pair(0, 1), CountsOf(kMergedDms));
}

TEST_F(DevmodeTest, TheDefaultUsersHiveIsLeftAlone) {
  ActingUser user(kUserA);
  std::u16string hive = u".default";
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\V5.0", u"Hive", REG_SZ,
                                             hive.c_str(), static_cast<DWORD>((hive.size() + 1) * 2)));
  Printer printer(CXString(kPrinter), false);
  EXPECT_FALSE(printer.ClearDevmode1stLevelCache());
  EXPECT_EQ(std::make_pair(-1, -1), CountsOf(kMergedDms));
}

TEST_F(DevmodeTest, MergeCacheClearingStillClearsTheFirstLevelWhenItsOwnDeleteKeepsFailing) {
  FillCaches();
  spoolershim::Scope shim;
  int attempts = 0;
  shim->deleteKeyAnswer = [&](LPCWSTR subkey) -> LSTATUS {
    if (std::u16string(subkey) != u"2ndLevel") return -1;
    ++attempts;
    return ERROR_ACCESS_DENIED;
  };
  Printer printer(CXString(kPrinter), false);
  DWORD start = ::GetTickCount();
  EXPECT_FALSE(printer.ClearDevmodeMergeCache());
  EXPECT_EQ(10, attempts);
  EXPECT_GE(::GetTickCount() - start, 900u) << "ten attempts, 100 ms apart";
  EXPECT_EQ(-1, CountsOf(std::u16string(kMergedDms) + u"\\1stLevel").first);
  EXPECT_EQ(0, CountsOf(std::u16string(kMergedDms) + u"\\2ndLevel").first);
}

}  // namespace
