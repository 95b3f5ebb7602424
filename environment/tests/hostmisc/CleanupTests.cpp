// Tests of the cleanup of orphaned product-data folders, per-printer keys and DEVMODE cache files,
// in a fresh root with drivers and printers of the spooler layer.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hash32.h"
#include "PrintDriver.h"
#include "ProductData.h"
#include "SpoolerFixture.h"
#include "User.h"
#include "tlmwin/paths.h"

namespace {

using namespace spoolertest;
namespace fs = std::filesystem;

constexpr char16_t kBase[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\";

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

fs::path ProductDataPath() {
  return tlm::platform::MapPath(Text(PrintDriver::GetTalmoDriverDataFilePath()) + u"\\Product Data");
}

void CreateKey(HKEY root, std::u16string const& path) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  ::RegCloseKey(key);
}

bool KeyExists(HKEY root, std::u16string const& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

void SetString(HKEY root, std::u16string const& path, LPCWSTR name, std::u16string const& value) {
  ASSERT_EQ(::SHSetValueW(root, path.c_str(), name, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * 2)),
            ERROR_SUCCESS);
}

class CleanupTest : public SpoolerFixture {};

TEST_F(CleanupTest, FolderNamesComeFromTheDataFilesOfThisSystemsDrivers) {
  ASSERT_TRUE(AddDriver(u"Talmo QKAS", {u"tlmmodel.dll", u"a.ini"}, u"xQKAS_Kq.gpd"));
  ASSERT_TRUE(AddDriver(u"Talmo Short", {u"tlmmodel.dll"}, u"xab.gpd"));
  ASSERT_TRUE(AddDriver(u"Talmo No X", {u"tlmmodel.dll"}, u"QKAS_Kq.gpd"));
  ASSERT_TRUE(AddDriver(u"Foreign", {u"other.dll"}, u"xFRGN_Kq.gpd"));
  std::vector<CXString> folders;
  ASSERT_TRUE(ProductData::EnumerateProductDataFoldersUsedByInstalledDrivers(folders));
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(Text(folders[0]), u"tlmqkaskq");
}

TEST_F(CleanupTest, OrphanedFoldersGoAndEverythingElseStays) {
  ASSERT_TRUE(AddDriver(u"Talmo QKAS", {u"tlmmodel.dll"}, u"xQKAS_Kq.gpd"));
  fs::path const data = ProductDataPath();
  fs::create_directories(data / "tlmQKASKq" / "sub");                 // in use, other case
  std::ofstream(data / "tlmQKASKq" / "sub" / "model.xml") << "x";
  fs::create_directories(data / "tlmZZZZKq" / "deep");                // orphaned
  std::ofstream(data / "tlmZZZZKq" / "deep" / "model.xml") << "x";
  std::ofstream(data / "tlmnote.txt") << "a file, not a folder";
  fs::create_directories(data / "other");
  // An orphaned link goes as a link; what it points at stays.
  fs::path const outside = tlm::platform::MapPath(u"C:\\outside");
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "x";
  fs::create_directory_symlink(outside, data / "tlmLINKKq");

  EXPECT_TRUE(ProductData::DeleteOrphanedProductDataFolders());
  EXPECT_TRUE(fs::exists(data / "tlmQKASKq" / "sub" / "model.xml"));
  EXPECT_FALSE(fs::exists(data / "tlmZZZZKq"));
  EXPECT_TRUE(fs::exists(data / "tlmnote.txt"));
  EXPECT_TRUE(fs::exists(data / "other"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / "tlmLINKKq")));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(CleanupTest, FolderCleanupNeedsProductDataFolders) {
  EXPECT_FALSE(ProductData::DeleteOrphanedProductDataFolders());
  // A product-data folder left empty is removed.
  fs::path const data = ProductDataPath();
  fs::create_directories(data / "tlmGONEKq");
  EXPECT_TRUE(ProductData::DeleteOrphanedProductDataFolders());
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(CleanupTest, CacheFileNamesAreStableAndTheirFolderIsMade) {
  CXString const first = ProductData::GenerateDmCacheFileName(u"Office Printer", u"alice", u"C:\\cache\\");
  CXString const again = ProductData::GenerateDmCacheFileName(u"Office Printer", u"alice", u"C:\\cache\\");
  EXPECT_EQ(Text(first), Text(again));
  EXPECT_TRUE(fs::is_directory(tlm::platform::MapPath(u"C:\\cache\\Talmo")));
  wchar_t expected[64];
  swprintf(expected, 64, L"l2c_%x_%x.tmp", Hash32::GetHash32(CXString(u"alice")),
           Hash32::GetHash32(CXString(u"Office Printer")));
  std::u16string leaf(expected, expected + wcslen(expected));
  EXPECT_EQ(Text(first), u"C:\\cache\\Talmo\\" + leaf);
  EXPECT_NE(Text(ProductData::GenerateDmCacheFileName(u"Office Printer", u"bob", u"C:\\cache\\")), Text(first));
}

// Per-printer keys of one hive: installed, deleted, hidden GUID and foreign subkeys.
void FillBase(HKEY root) {
  std::u16string base = kBase;
  CreateKey(root, base + kPrinter + u"\\PrinterPorts");
  CreateKey(root, base + u"Gone Printer\\PrinterPorts");
  CreateKey(root, base + u"Gone Merged\\MergedDms\\x");
  CreateKey(root, base + u"Not A Printer\\Settings");
  CreateKey(root, base + u"//CSR|{guid}\\PrinterPorts");
  SetString(root, base, u"TPath", u"C:\\cache\\");
  SetString(root, base, u"User", u"alice");
}

void ExpectCleaned(HKEY root) {
  std::u16string base = kBase;
  EXPECT_TRUE(KeyExists(root, base + kPrinter));
  EXPECT_FALSE(KeyExists(root, base + u"Gone Printer"));
  EXPECT_FALSE(KeyExists(root, base + u"Gone Merged"));
  EXPECT_TRUE(KeyExists(root, base + u"Not A Printer"));
  EXPECT_TRUE(KeyExists(root, base + u"//CSR|{guid}"));
}

TEST_F(CleanupTest, KeysOfDeletedPrintersGoWithTheirCacheFiles) {
  FillBase(HKEY_CURRENT_USER);
  CXString const own = User::GetTempFolderPath();
  SetString(HKEY_CURRENT_USER, kBase, u"TPath", Text(own));
  CXString const gone = ProductData::GenerateDmCacheFileName(u"Gone Printer", u"alice", own);
  CXString const live = ProductData::GenerateDmCacheFileName(kPrinter, u"alice", own);
  std::ofstream(tlm::platform::MapPath(Text(gone))) << "cache";
  std::ofstream(tlm::platform::MapPath(Text(live))) << "cache";
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_CURRENT_USER));
  ExpectCleaned(HKEY_CURRENT_USER);
  EXPECT_FALSE(fs::exists(tlm::platform::MapPath(Text(gone))));
  EXPECT_TRUE(fs::exists(tlm::platform::MapPath(Text(live))));
}

TEST_F(CleanupTest, KeyOfAnInstalledPrinterStaysWhateverItsCase) {
  std::u16string const base = kBase;
  std::u16string lower = kPrinter;
  for (auto& c : lower) c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
  CreateKey(HKEY_CURRENT_USER, base + lower + u"\\PrinterPorts");
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_CURRENT_USER));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + lower + u"\\PrinterPorts"));
}

TEST_F(CleanupTest, CacheFilesAreDeletedOnlyBelowTheCacheFolderNamed) {
  std::u16string const base = kBase;
  CreateKey(HKEY_CURRENT_USER, base + u"Gone Printer\\PrinterPorts");
  SetString(HKEY_CURRENT_USER, base, u"User", u"alice");
  // A folder that climbs out of itself reaches another folder's file: nothing is deleted there.
  SetString(HKEY_CURRENT_USER, base, u"TPath", u"C:\\cache\\..\\elsewhere\\");
  fs::path const target = tlm::platform::MapPath(
      Text(ProductData::GenerateDmCacheFileName(u"Gone Printer", u"alice", u"C:\\elsewhere\\")));
  std::ofstream(target) << "cache";
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_CURRENT_USER));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base + u"Gone Printer"));
  EXPECT_TRUE(fs::exists(target));

  // The cleanup makes no cache folder of its own.
  SetString(HKEY_CURRENT_USER, base, u"TPath", u"C:\\fresh\\");
  CreateKey(HKEY_CURRENT_USER, base + u"Gone Printer\\PrinterPorts");
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_CURRENT_USER));
  EXPECT_FALSE(fs::exists(tlm::platform::MapPath(u"C:\\fresh")));
}

// "TPath" is a value the user writes: a cache file goes only from the acting user's own temporary
// folder, named in whatever form, and only when it is a plain file there.
TEST_F(CleanupTest, CacheFilesGoOnlyFromTheUsersOwnTemporaryFolder) {
  std::u16string const base = kBase;
  std::u16string const own = Text(User::GetTempFolderPath());
  fs::path const outside = tlm::platform::MapPath(u"C:\\elsewhere\\keep.txt");
  fs::create_directories(outside.parent_path());
  struct Case {
    std::u16string recorded;
    bool link;        // the cache file is a link to a file outside
    bool deleted;
  } const cases[] = {
      {own, false, true},
      {own + u"Talmo\\..\\", false, true},  // the same folder, not in its canonical form
      {u"C:\\cache\\", false, false},       // a folder the user names elsewhere
      {own + u"..\\", false, false},          // the folder above the user's own
      {own, true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.recorded.begin(), c.recorded.end()));
    CreateKey(HKEY_CURRENT_USER, base + u"Gone Printer\\PrinterPorts");
    SetString(HKEY_CURRENT_USER, base, u"User", u"alice");
    SetString(HKEY_CURRENT_USER, base, u"TPath", c.recorded);
    fs::path const cache = tlm::platform::MapPath(
        Text(ProductData::GenerateDmCacheFileName(u"Gone Printer", u"alice", CXString(c.recorded.c_str()))));
    std::ofstream(outside) << "kept";
    if (c.link)
      fs::create_symlink(outside, cache);
    else
      std::ofstream(cache) << "cache";
    EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_CURRENT_USER));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base + u"Gone Printer"));
    EXPECT_EQ(!fs::exists(fs::symlink_status(cache)), c.deleted);
    EXPECT_TRUE(fs::exists(outside));
    fs::remove(cache);
  }
}

// A cache folder reached through a link lies elsewhere: nothing is deleted in it.
TEST_F(CleanupTest, CacheFilesBehindALinkedCacheFolderStay) {
  std::u16string const base = kBase;
  CreateKey(HKEY_CURRENT_USER, base + u"Gone Printer\\PrinterPorts");
  SetString(HKEY_CURRENT_USER, base, u"User", u"alice");
  SetString(HKEY_CURRENT_USER, base, u"TPath", u"C:\\cache\\");
  fs::path const elsewhere = tlm::platform::MapPath(u"C:\\elsewhere");
  fs::create_directories(elsewhere);
  fs::create_directories(tlm::platform::MapPath(u"C:\\cache"));
  fs::create_directory_symlink(elsewhere, tlm::platform::MapPath(u"C:\\cache") / "Talmo");
  fs::path const cache = tlm::platform::MapPath(
      Text(ProductData::GenerateDmCacheFileName(u"Gone Printer", u"alice", u"C:\\cache\\")));
  std::ofstream(elsewhere / cache.filename()) << "cache";

  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_CURRENT_USER));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base + u"Gone Printer"));
  EXPECT_TRUE(fs::exists(elsewhere / cache.filename()));
}

// A product-data folder that is itself a link is not removed with its link, whatever it holds.
TEST_F(CleanupTest, ALinkedProductDataFolderStays) {
  fs::path const data = ProductDataPath();
  fs::path const moved = tlm::platform::MapPath(u"C:\\moved");
  fs::create_directories(moved / "tlmGONEKq");
  std::ofstream(moved / "notes.txt") << "kept";
  fs::create_directories(data.parent_path());
  fs::create_directory_symlink(moved, data);
  EXPECT_TRUE(ProductData::DeleteOrphanedProductDataFolders());
  EXPECT_TRUE(fs::is_symlink(data));
  EXPECT_TRUE(fs::exists(moved / "notes.txt"));
}

TEST_F(CleanupTest, EachHiveIsCleanedOnItsOwn) {
  FillBase(HKEY_LOCAL_MACHINE);
  FillBase(HKEY_CURRENT_USER);
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_LOCAL_MACHINE));
  ExpectCleaned(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::u16string(kBase) + u"Gone Printer"));

  // The terminal-server install hive and the default user's hive must exist to be cleaned.
  std::u16string const install = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Terminal Server\\Install";
  EXPECT_FALSE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_TERMINAL_SERVER_INSTALL));
  CreateKey(HKEY_LOCAL_MACHINE, install);
  HKEY installKey = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, install.c_str(), 0, KEY_ALL_ACCESS, &installKey), ERROR_SUCCESS);
  FillBase(installKey);
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_TERMINAL_SERVER_INSTALL));
  ExpectCleaned(installKey);
  ::RegCloseKey(installKey);

  CreateKey(HKEY_USERS, u".default");
  HKEY defaultUser = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_USERS, u".default", 0, KEY_ALL_ACCESS, &defaultUser), ERROR_SUCCESS);
  FillBase(defaultUser);
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_DEFAULT_USER));
  ExpectCleaned(defaultUser);
  ::RegCloseKey(defaultUser);
}

TEST_F(CleanupTest, MissingBaseKeyIsCreatedEmpty) {
  EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeys(ProductData::CLEANUP_CURRENT_USER));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kBase));
}

TEST_F(CleanupTest, InstalledPrintersGiveTheirKeyNames) {
  ASSERT_TRUE(AddPrinter(u"Branch Office", u"FILE:", kDriver));
  std::vector<CXString> keys;
  ASSERT_TRUE(ProductData::EnumeratePerPrinterRegKeysForInstalledPrinters(keys));
  std::vector<std::u16string> names;
  for (auto const& key : keys) names.push_back(Text(key));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Branch Office", kPrinter}));
}

}  // namespace
