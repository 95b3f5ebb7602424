// Tests of User: the registry layout and its typed values read back through the platform's Reg*
// calls, failures that give defaults, names, folders and the administrator test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../../registry/tests/RegistryProbe.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"
#include "User.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"

namespace {

using Bytes = std::vector<unsigned char>;

using registrytest::KeyExists;
using registrytest::ReadRaw;

constexpr auto& kVersioned = registrytest::kBase;

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

}  // namespace

TEST(User, RegistryPaths) {
  tlm::testing::TempRoot root;
  User user;
  User fax(HKEY_CURRENT_USER, CXString(u"Faxbook"));
  struct Case {
    CXString actual;
    char16_t const* expected;
  } const cases[] = {
      {User::GetUserBasePathFromRegistry(true), u"Software\\Talmo\\PrinterDriver\\V5.0\\"},
      {User::GetUserBasePathFromRegistry(false), u"Software\\Talmo\\PrinterDriver\\"},
      {user.BuildRegistryPath(CXString(), true), u"Software\\Talmo\\PrinterDriver\\V5.0\\"},
      {user.BuildRegistryPath(CXString(u"Cache"), false), u"Software\\Talmo\\PrinterDriver\\Cache"},
      {user.BuildRegistryPath(CXString(u"Printers\\Queue1"), true), u"Software\\Talmo\\PrinterDriver\\V5.0\\Printers\\Queue1"},
      {fax.GetCurrentUserBasePath(false), u"Software\\Talmo\\Faxbook\\"},
      {fax.BuildRegistryPath(CXString(u"Groups"), true), u"Software\\Talmo\\Faxbook\\V5.0\\Groups"},
      {User::GetUserBasePathFromRegistry(false), u"Software\\Talmo\\PrinterDriver\\"},
  };
  for (auto const& c : cases) EXPECT_EQ(c.actual, CXString(c.expected)) << Text(c.actual).size();
  EXPECT_EQ(user.GetHKEY(), HKEY_CURRENT_USER);  // outside the spooler
  fax.SetRegComponent(CXString(u"Other"));
  EXPECT_EQ(fax.BuildRegistryPath(CXString(), false), CXString(u"Software\\Talmo\\Other\\"));
}

TEST(User, StoredValuesAndTheirTypes) {
  tlm::testing::TempRoot root;
  User user(HKEY_CURRENT_USER, CXString(u"PrinterDriver"));
  CXString sub(u"Printers\\Queue1");
  EXPECT_TRUE(user.StoreUserDataStringInRegistry(sub, CXString(u"Text"), false, CXString(u"ab"), true));
  EXPECT_TRUE(user.StoreUserDataLongInRegistry(sub, CXString(u"Number"), true, 258, true));
  EXPECT_TRUE(user.StoreUserDataBooleanInRegistry(sub, CXString(u"Flag"), false, true, true));
  EXPECT_TRUE(user.StoreUserDataBytesInRegistry(sub, CXString(u"Blob"), false, ByteBuffer(3, 7), true));
  EXPECT_TRUE(user.StoreUserDataLongInRegistry(CXString(u"Plain"), CXString(u"Number"), false, 1, false));

  std::u16string path = std::u16string(kVersioned) + u"Printers\\Queue1";
  struct Case {
    char16_t const* name;
    DWORD type;
    Bytes bytes;
  } const cases[] = {
      {u"Text", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
      {u"Number", REG_DWORD, {2, 1, 0, 0}},
      {u"Flag", REG_BINARY, {1}},
      {u"Blob", REG_BINARY, {7, 7, 7}},
  };
  for (auto const& c : cases) {
    auto raw = ReadRaw(HKEY_CURRENT_USER, path, c.name);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, c.type);
    EXPECT_EQ(raw->bytes, c.bytes);
  }
  EXPECT_TRUE(ReadRaw(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\Plain", u"Number"));

  EXPECT_EQ(user.GetUserDataStringFromRegistry(sub, CXString(u"Text"), CXString(), true), CXString(u"ab"));
  EXPECT_EQ(user.GetUserDataLongFromRegistry(sub, CXString(u"Number"), 0, true), 258);
  EXPECT_TRUE(user.GetUserDataBooleanFromRegistry(sub, CXString(u"Flag"), false, true));
  EXPECT_EQ(user.GetUserDataBytesFromRegistry(sub, CXString(u"Blob"), ByteBuffer(), true), ByteBuffer(3, 7));
  EXPECT_TRUE(user.DoesUserDataExistInRegistry(sub, CXString(u"Blob"), true));
  EXPECT_TRUE(user.DeleteUserDataInRegistry(sub, CXString(u"Blob"), true));
  EXPECT_FALSE(user.DoesUserDataExistInRegistry(sub, CXString(u"Blob"), true));
  EXPECT_FALSE(user.DeleteUserDataInRegistry(sub, CXString(u"Blob"), true));

  std::vector<CXString> names;
  user.EnumUserValueNames(sub, names, true);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], CXString(u"Text"));
  user.EnumUserKeyNames(CXString(u"Printers"), names, true);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], CXString(u"Queue1"));
}

TEST(User, MissingKeysAndValues) {
  tlm::testing::TempRoot root;
  User user;
  std::u16string base = kVersioned;
  // A read creates the missing data key and gives the default.
  EXPECT_EQ(user.GetUserDataLongFromRegistry(CXString(u"Fresh"), CXString(u"Number"), 17, true), 17);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + u"Fresh"));
  EXPECT_EQ(user.GetUserDataStringFromRegistry(CXString(u"Fresh"), CXString(u"T"), CXString(u"d"), true), CXString(u"d"));
  // The existence test and the enumerations create nothing.
  EXPECT_FALSE(user.DoesUserDataExistInRegistry(CXString(u"Absent"), CXString(u"Number"), true));
  std::vector<CXString> names{CXString(u"stale")};
  user.EnumUserKeyNames(CXString(u"Absent"), names, true);
  EXPECT_TRUE(names.empty());
  user.EnumUserValueNames(CXString(u"Absent"), names, true);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base + u"Absent"));

  // A key with subkeys stays.
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(CXString(u"Tree\\Leaf"), CXString(u"v"), false, 1, true));
  EXPECT_FALSE(user.DeleteUserKeyInRegistry(CXString(u"Tree"), true));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + u"Tree"));
  EXPECT_TRUE(user.DeleteUserKeyInRegistry(CXString(u"Tree\\Leaf"), true));
  EXPECT_TRUE(user.DeleteUserKeyInRegistry(CXString(u"Tree"), true));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base + u"Tree"));
}

TEST(User, RegistryFailuresGiveDefaults) {
  tlm::testing::TempRoot root;
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenCurrentUser(KEY_READ, &readOnly), ERROR_SUCCESS);
  {
    User user(readOnly, CXString(u"PrinterDriver"));
    EXPECT_FALSE(user.StoreUserDataLongInRegistry(CXString(u"Denied"), CXString(u"v"), false, 1, true));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::u16string(kVersioned) + u"Denied"));
    EXPECT_EQ(user.GetUserDataLongFromRegistry(CXString(u"Denied"), CXString(u"v"), 5, true), 5);
    EXPECT_FALSE(user.DoesUserDataExistInRegistry(CXString(u"Denied"), CXString(u"v"), true));
  }
  RegCloseKey(readOnly);

  User invalid(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x4321)), CXString(u"PrinterDriver"));
  std::vector<CXString> names;
  EXPECT_THROW(invalid.EnumUserKeyNames(CXString(), names, true), ExceptionUserFailure);
  EXPECT_THROW(invalid.EnumUserValueNames(CXString(), names, true), ExceptionUserFailure);
  EXPECT_FALSE(invalid.StoreUserDataStringInRegistry(CXString(), CXString(u"v"), false, CXString(u"x"), true));
  EXPECT_EQ(invalid.GetUserDataBytesFromRegistry(CXString(), CXString(u"v"), ByteBuffer(1, 2), true), ByteBuffer(1, 2));
}

TEST(User, MachineWideData) {
  tlm::testing::TempRoot root;
  User user;
  EXPECT_TRUE(user.StoreDataStringInHklmRegistry(CXString(u"Install"), CXString(u"Path"), false, CXString(u"C:\\x"), true));
  EXPECT_TRUE(user.StoreDataLongInHklmRegistry(CXString(u"Install"), CXString(u"Count"), false, 4, false));
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, std::u16string(kVersioned) + u"Install", u"Path")->type, REG_SZ);
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, u"Software\\Talmo\\PrinterDriver\\Install", u"Count")->bytes, (Bytes{4, 0, 0, 0}));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::u16string(kVersioned) + u"Install"));
  EXPECT_EQ(user.GetDataStringFromHklmRegistry(CXString(u"Install"), CXString(u"Path"), CXString(), true), CXString(u"C:\\x"));
  EXPECT_EQ(user.GetDataLongFromHklmRegistry(CXString(u"Install"), CXString(u"Count"), 0, false), 4);
  EXPECT_EQ(user.GetDataLongFromHklmRegistry(CXString(u"Install"), CXString(u"Missing"), -7, false), -7);
}

TEST(User, NamesFromTheHost) {
  tlm::testing::TempRoot root;
  tlm::platform::HostProfile::Set("system", "computer_name", "TESTPC");
  CXString name(u"unchanged");
  ASSERT_TRUE(User::GetCurrentUserName(name));
  EXPECT_EQ(Text(name), tlm::platform::CurrentUserName());
  EXPECT_EQ(User::GetUserNameW(), name);
  CXString domain;
  ASSERT_TRUE(User::GetCurrentUsersDomain(domain));
  EXPECT_EQ(domain, CXString(u"TESTPC"));
  EXPECT_EQ(User::GetFullComputerName(), CXString(u"TESTPC"));
  CXString display(u"kept");
  EXPECT_FALSE(User::GetCurrentUserDisplayName(display));
  EXPECT_EQ(display, CXString(u"kept"));
}

TEST(User, FoldersBelowTheUsersProfile) {
  tlm::testing::TempRoot root;
  std::u16string profile = u"C:\\Users\\" + tlm::platform::CurrentUserName();
  EXPECT_EQ(Text(User::GetUserProfileDirectory()), profile);
  EXPECT_TRUE(std::filesystem::is_directory(tlm::platform::MapPath(profile)));
  EXPECT_EQ(Text(User::GetUserApplicationDirectory()), profile + u"\\AppData\\Roaming");
  EXPECT_EQ(Text(User::GetPersonalFolder()), profile + u"\\Documents");
  EXPECT_EQ(Text(User::GetPersonalFolderPath(0x001c)), profile + u"\\AppData\\Local");
  EXPECT_TRUE(std::filesystem::is_directory(tlm::platform::MapPath(profile + u"\\Documents")));
  // A folder the shell does not know: the Windows folder.
  EXPECT_EQ(User::GetPersonalFolderPath(0x7F), CXString(u"C:\\Windows"));

  CXString temp = User::GetTempFolderPath();
  EXPECT_EQ(Text(temp), profile + u"\\AppData\\Local\\Temp\\");
  CXString first = User::GetTempFileNameW();
  CXString second = User::GetTempFileNameW();
  EXPECT_NE(first, second);
  for (CXString const& file : {first, second}) {
    EXPECT_EQ(file.Find(temp + u"ORT"), 0) << Text(file).size();
    EXPECT_TRUE(std::filesystem::is_regular_file(tlm::platform::MapPath(Text(file))));
  }
}

TEST(User, AdministratorTest) {
  tlm::testing::TempRoot root;
  // Nobody belongs to no administrators' group; the process's own user does when it is root or
  // in the profile's group.
  tlm::platform::HostProfile::Set("security", "administrators_group", "tlm-no-such-group");
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-65534"));
  EXPECT_FALSE(User::IsUserAdmin());
  tlm::platform::ClearThreadActingUser();
  EXPECT_EQ(User::IsUserAdmin(), ::geteuid() == 0);
}
