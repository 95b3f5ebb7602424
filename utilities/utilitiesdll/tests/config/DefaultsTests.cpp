// Tests of DefaultsConfigurationManager: the default-set files of the repository, the names it
// refuses, the refresh rule of the common policy and the check of the user's stored copy.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "ByteBuffer.h"
#include "ConfigTestSupport.h"
#include "DefaultsConfigurationManager.h"
#include "TempRoot.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"

namespace {

namespace fs = std::filesystem;
using Source = DefaultsConfigurationManager::CommonDefaultsSource;

const std::u16string kMachineKey = std::u16string(configtest::kBase) + u"Configuration";
const std::u16string kUserKey = std::u16string(configtest::kBase) + u"PrivateConfiguration";

// A file opened for reading and writing that shares nothing with other openers.
struct ExclusiveOpen {
  explicit ExclusiveOpen(const WCHAR* path)
      : handle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr)) {}
  ~ExclusiveOpen() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  ExclusiveOpen(ExclusiveOpen const&) = delete;
  ExclusiveOpen& operator=(ExclusiveOpen const&) = delete;
  HANDLE handle;
};

class DefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(configtest::WriteString(HKEY_LOCAL_MACHINE, kMachineKey, u"RepositoryUNCPath", u"C:\\Repo"));
    fs::create_directories(tlm::platform::MapPath(u"C:\\Repo"));
  }
  std::string FullSet(CXString const& family, CXString const& model, CXString const& queue) {
    ByteBuffer out;
    if (!manager_.GetFullFeatureSetDefaults(family, model, queue, out)) return "(none)";
    return std::string(out.begin(), out.end());
  }
  std::string Common(bool allowCheck, Source expected) {
    ByteBuffer out;
    EXPECT_EQ(manager_.GetCommonFeatureDefaults(out, allowCheck), expected);
    return std::string(out.begin(), out.end());
  }
  static void SetLastCheck(std::int64_t secondsAgo) {
    std::int64_t when = static_cast<std::int64_t>(std::time(nullptr)) - secondsAgo;
    ByteBuffer bytes = ByteBuffer::createFromTime64Value(when);
    ASSERT_TRUE(configtest::WriteValue(HKEY_CURRENT_USER, kUserKey, u"LastFileUpdateCheckTime", REG_BINARY,
                                       bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  static std::optional<std::vector<unsigned char>> LastCheck() {
    return configtest::ReadValue(HKEY_CURRENT_USER, kUserKey, u"LastFileUpdateCheckTime");
  }
  static std::string StoredCopy() {
    auto bytes = configtest::ReadValue(HKEY_CURRENT_USER, kUserKey, u"CommonConfigFile");
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(missing)";
  }

  tlm::testing::TempRoot root_;
  DefaultsConfigurationManager manager_;
};

TEST_F(DefaultsTest, FirstExistingDefaultSetWins) {
  configtest::WriteFile(u"C:\\Repo\\Q1.que", "queue");
  configtest::WriteFile(u"C:\\Repo\\M1.mdl", "model");
  configtest::WriteFile(u"C:\\Repo\\F1.fam", "family");
  configtest::WriteFile(u"C:\\Repo\\.que", "unnamed queue");
  struct Case {
    char16_t const* family;
    char16_t const* model;
    char16_t const* queue;
    std::string expected;
  };
  const Case cases[] = {
      {u"F1", u"M1", u"Q1", "queue"},       {u"F1", u"M1", u"Q2", "model"}, {u"F1", u"M2", u"Q2", "family"},
      {u"F1", u"", u"Q2", "family"},        {u"", u"", u"Q2", "(none)"},    {u"F2", u"M2", u"Q2", "(none)"},
      {u"F1", u"M1", u"", "unnamed queue"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(FullSet(c.family, c.model, c.queue), c.expected) << std::u16string(c.queue).size();
  ASSERT_TRUE(configtest::WriteString(HKEY_LOCAL_MACHINE, kMachineKey, u"RepositoryUNCPath", u""));
  EXPECT_EQ(FullSet(u"F1", u"M1", u"Q1"), "(none)");
}

// Names with separators, a drive colon or ".." are not tried, so no file outside the repository
// is read; the next candidate still is.
TEST_F(DefaultsTest, NamesThatLeaveTheRepositoryAreRefused) {
  configtest::WriteFile(u"C:\\secret.que", "outside");
  configtest::WriteFile(u"C:\\Repo\\Sub\\x.que", "below");
  configtest::WriteFile(u"C:\\Repo\\M1.mdl", "model");
  const char16_t* refused[] = {u"..\\secret", u"../secret", u"Sub\\x", u"Sub/x",
                               u"C:\\secret", u"C:secret",  u"..",     u"\\\\server\\queue"};
  for (const char16_t* queue : refused) EXPECT_EQ(FullSet(u"", u"M1", queue), "model") << std::u16string(queue).size();
  EXPECT_EQ(FullSet(u"..\\..\\secret", u"..\\secret", u"q"), "(none)");
  // A link inside the repository that points outside it is not followed.
  fs::create_symlink(tlm::platform::MapPath(u"C:\\secret.que"), tlm::platform::MapPath(u"C:\\Repo") / "Link.que");
  EXPECT_EQ(FullSet(u"", u"M1", u"Link"), "model");
}

TEST_F(DefaultsTest, RefreshRuleFollowsTheExpiration) {
  configtest::WriteFile(u"C:\\Repo\\CommonConfiguration.xml", "<policy/>");
  EXPECT_EQ(Common(true, Source::CommonDefaultsFromFile), "<policy/>");  // never checked: time to check
  EXPECT_EQ(StoredCopy(), "<policy/>");
  struct Case {
    std::int64_t hoursAgo;
    bool checked;
  };
  for (Case c : {Case{23, false}, Case{25, true}}) {
    SetLastCheck(c.hoursAgo * 3600);
    auto before = LastCheck();
    EXPECT_EQ(Common(true, Source::CommonDefaultsStored), "<policy/>");
    EXPECT_EQ(LastCheck() != before, c.checked) << c.hoursAgo;
  }
  DWORD minutes = 60;  // an expiration of one hour makes 2 hours ago due
  ASSERT_TRUE(
      configtest::WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, u"CacheExpirationInMinutes", REG_DWORD, &minutes, 4));
  SetLastCheck(2 * 3600);
  auto before = LastCheck();
  Common(true, Source::CommonDefaultsStored);
  EXPECT_NE(LastCheck(), before);
}

TEST_F(DefaultsTest, AFileGoneAndBack) {
  configtest::WriteFile(u"C:\\Repo\\CommonConfiguration.xml", "<one/>");
  EXPECT_EQ(Common(true, Source::CommonDefaultsFromFile), "<one/>");
  fs::remove(tlm::platform::MapPath(u"C:\\Repo\\CommonConfiguration.xml"));
  SetLastCheck(48 * 3600);
  EXPECT_EQ(Common(true, Source::NoCommonDefaults), "");
  EXPECT_EQ(StoredCopy(), "");
  EXPECT_FALSE(configtest::ReadValue(HKEY_CURRENT_USER, kUserKey, u"CommonConfigTimeStampLow"));
  configtest::WriteFile(u"C:\\Repo\\CommonConfiguration.xml", "<two/>");
  SetLastCheck(48 * 3600);
  EXPECT_EQ(Common(true, Source::CommonDefaultsFromFile), "<two/>");
  EXPECT_EQ(Common(false, Source::CommonDefaultsStored), "<two/>");
}

// The stored copy is in the user's own hive: a copy the user changed is not applied; the
// repository's file is taken again.
TEST_F(DefaultsTest, AChangedStoredCopyIsReplacedByTheFile) {
  configtest::WriteFile(u"C:\\Repo\\CommonConfiguration.xml", "<enforced/>");
  EXPECT_EQ(Common(true, Source::CommonDefaultsFromFile), "<enforced/>");
  std::string forged = "<nothing/>";
  ASSERT_TRUE(configtest::WriteValue(HKEY_CURRENT_USER, kUserKey, u"CommonConfigFile", REG_BINARY, forged.data(),
                                     static_cast<DWORD>(forged.size())));
  SetLastCheck(-1000000);  // a check time in the future: no check would be due
  EXPECT_EQ(Common(false, Source::CommonDefaultsFromFile), "<enforced/>");
  EXPECT_EQ(StoredCopy(), "<enforced/>");
  // An emptied copy does not switch the policy off either.
  ASSERT_TRUE(configtest::WriteValue(HKEY_CURRENT_USER, kUserKey, u"CommonConfigFile", REG_BINARY, nullptr, 0));
  EXPECT_EQ(Common(false, Source::CommonDefaultsFromFile), "<enforced/>");
}

// A repository file that exists but cannot be read (here: opened by another handle that shares
// nothing) cannot vouch for the stored copy, which is then not applied, checked or not.
TEST_F(DefaultsTest, AnUnreadableFileAppliesNoStoredCopy) {
  configtest::WriteFile(u"C:\\Repo\\CommonConfiguration.xml", "<enforced/>");
  EXPECT_EQ(Common(true, Source::CommonDefaultsFromFile), "<enforced/>");
  std::string forged = "<nothing/>";
  ASSERT_TRUE(configtest::WriteValue(HKEY_CURRENT_USER, kUserKey, u"CommonConfigFile", REG_BINARY, forged.data(),
                                     static_cast<DWORD>(forged.size())));
  {
    ExclusiveOpen locked(u"C:\\Repo\\CommonConfiguration.xml");
    ASSERT_NE(locked.handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Common(false, Source::NoCommonDefaults), "");
    SetLastCheck(48 * 3600);
    EXPECT_EQ(Common(true, Source::NoCommonDefaults), "");
  }
  EXPECT_EQ(Common(false, Source::CommonDefaultsFromFile), "<enforced/>");
}

TEST_F(DefaultsTest, NoRepositoryMeansNoPolicy) {
  ASSERT_TRUE(configtest::WriteString(HKEY_LOCAL_MACHINE, kMachineKey, u"RepositoryUNCPath", u""));
  EXPECT_EQ(Common(true, Source::NoCommonDefaults), "");
  FILETIME time{};
  EXPECT_FALSE(manager_.GetConfigFileModifiedTime(time));
}

}  // namespace
