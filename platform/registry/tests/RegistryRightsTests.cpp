// The registry's rights: what each hive lets each identity do, checked through impersonation, and
// the keys no caller may create or delete.
#include <gtest/gtest.h>
#include <pwd.h>

#include <string>

#include "RegistryTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/handles.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

using tlm::testing::CreateKey;
using tlm::testing::DwordBytes;
using tlm::testing::ScopedKey;
using tlm::testing::SetValue;

namespace {

constexpr char16_t kSystem[] = u"S-1-5-18";
constexpr char16_t kOtherUser[] = u"S-1-22-1-4242";

// The SID of the account "nobody": a standard user whoever runs the tests.
std::u16string NobodySid() {
  const passwd* nobody = getpwnam("nobody");
  std::string uid = std::to_string(nobody ? nobody->pw_uid : 65534);
  return u"S-1-22-1-" + tlm::platform::Utf8ToUtf16(uid);
}

// Impersonates the user of a SID on the calling thread for a scope, through a token.
class Impersonation {
 public:
  explicit Impersonation(const std::u16string& sid) {
    HANDLE token = tlm::platform::MakeTokenHandle(sid);
    EXPECT_NE(token, nullptr);
    EXPECT_TRUE(ImpersonateLoggedOnUser(token));
    CloseHandle(token);
  }
  ~Impersonation() { RevertToSelf(); }
  Impersonation(const Impersonation&) = delete;
  Impersonation& operator=(const Impersonation&) = delete;
};

enum class Access { Read, SetValue, CreateSubkey, DeleteSubkey, WriteThroughMaximumAllowed };

// Does `access` on `path` below HKEY_USERS or HKEY_LOCAL_MACHINE; answers the first failure.
LSTATUS Try(HKEY root, const std::u16string& path, Access access) {
  ScopedKey key;
  switch (access) {
    case Access::Read: {
      if (LSTATUS s = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()); s != ERROR_SUCCESS) return s;
      DWORD size = 0;
      return RegQueryValueExW(key.Get(), u"Mark", nullptr, nullptr, nullptr, &size);
    }
    case Access::SetValue: {
      if (LSTATUS s = RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, key.Out()); s != ERROR_SUCCESS) return s;
      return SetValue(key.Get(), u"Mark", REG_DWORD, DwordBytes(2));
    }
    case Access::CreateSubkey:
      return CreateKey(root, (path + u"\\Made").c_str(), key);
    case Access::DeleteSubkey:
      return RegDeleteKeyW(root, (path + u"\\Doomed").c_str());
    case Access::WriteThroughMaximumAllowed: {
      if (LSTATUS s = RegOpenKeyExW(root, path.c_str(), 0, MAXIMUM_ALLOWED, key.Out()); s != ERROR_SUCCESS) return s;
      return SetValue(key.Get(), u"Mark", REG_DWORD, DwordBytes(3));
    }
  }
  return ERROR_INVALID_FUNCTION;
}

// Makes `path` with a value "Mark" and a subkey "Doomed", acting as SYSTEM.
void Prepare(HKEY root, const std::u16string& path) {
  Impersonation system(kSystem);
  ScopedKey key, doomed;
  ASSERT_EQ(CreateKey(root, path.c_str(), key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key.Get(), u"Mark", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(key.Get(), u"Doomed", doomed), ERROR_SUCCESS);
}

// Makes the hive of a user exist, as that user's first use of HKEY_CURRENT_USER does.
void LoadHive(const std::u16string& sid) {
  Impersonation user(sid);
  ScopedKey key;
  ASSERT_EQ(RegOpenCurrentUser(KEY_READ, key.Out()), ERROR_SUCCESS);
}

}  // namespace

TEST(RegistryRights, EachHiveGivesEachIdentityTheRightsOfWindowsDefaultSecurity) {
  tlm::testing::TempRoot root;
  const std::u16string nobody = NobodySid();
  LoadHive(nobody);
  LoadHive(kOtherUser);
  const std::u16string machine = u"SOFTWARE\\RightsTest";
  const std::u16string classes = u"SOFTWARE\\Classes\\RightsTest";
  const std::u16string defaultUser = u".DEFAULT\\RightsTest";
  const std::u16string ownHive = nobody + u"\\RightsTest";
  const std::u16string otherHive = std::u16string(kOtherUser) + u"\\RightsTest";

  struct Case {
    HKEY root;
    const std::u16string& path;
    std::u16string identity;
    Access access;
    LSTATUS expected;
  };
  const Case cases[] = {
      // The machine's keys and its classes: everyone reads, only administrators and SYSTEM change.
      {HKEY_LOCAL_MACHINE, machine, nobody, Access::Read, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, machine, nobody, Access::SetValue, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, machine, nobody, Access::CreateSubkey, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, machine, nobody, Access::DeleteSubkey, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, machine, nobody, Access::WriteThroughMaximumAllowed, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, machine, kSystem, Access::SetValue, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, machine, kSystem, Access::WriteThroughMaximumAllowed, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, machine, kSystem, Access::CreateSubkey, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, machine, kSystem, Access::DeleteSubkey, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, classes, nobody, Access::Read, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, classes, nobody, Access::SetValue, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, classes, kSystem, Access::SetValue, ERROR_SUCCESS},
      // The default user's hive: the same.
      {HKEY_USERS, defaultUser, nobody, Access::Read, ERROR_SUCCESS},
      {HKEY_USERS, defaultUser, nobody, Access::SetValue, ERROR_ACCESS_DENIED},
      {HKEY_USERS, defaultUser, nobody, Access::CreateSubkey, ERROR_ACCESS_DENIED},
      {HKEY_USERS, defaultUser, kSystem, Access::SetValue, ERROR_SUCCESS},
      // A user's hive: that user, administrators and SYSTEM only; nobody else even reads it.
      {HKEY_USERS, ownHive, nobody, Access::Read, ERROR_SUCCESS},
      {HKEY_USERS, ownHive, nobody, Access::SetValue, ERROR_SUCCESS},
      {HKEY_USERS, ownHive, nobody, Access::CreateSubkey, ERROR_SUCCESS},
      {HKEY_USERS, ownHive, nobody, Access::DeleteSubkey, ERROR_SUCCESS},
      {HKEY_USERS, otherHive, nobody, Access::Read, ERROR_ACCESS_DENIED},
      {HKEY_USERS, otherHive, nobody, Access::SetValue, ERROR_ACCESS_DENIED},
      {HKEY_USERS, otherHive, nobody, Access::CreateSubkey, ERROR_ACCESS_DENIED},
      {HKEY_USERS, otherHive, nobody, Access::DeleteSubkey, ERROR_ACCESS_DENIED},
      {HKEY_USERS, otherHive, nobody, Access::WriteThroughMaximumAllowed, ERROR_ACCESS_DENIED},
      {HKEY_USERS, otherHive, kOtherUser, Access::SetValue, ERROR_SUCCESS},
      {HKEY_USERS, otherHive, kSystem, Access::Read, ERROR_SUCCESS},
      {HKEY_USERS, otherHive, kSystem, Access::SetValue, ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    Prepare(c.root, c.path);
    Impersonation as(c.identity);
    EXPECT_EQ(Try(c.root, c.path, c.access), c.expected)
        << tlm::platform::Utf16ToUtf8(c.path) << " as " << tlm::platform::Utf16ToUtf8(c.identity) << ", access "
        << static_cast<int>(c.access);
  }
}

TEST(RegistryRights, PredefinedRootsAndOneCallHelpersFollowTheActingIdentity) {
  tlm::testing::TempRoot root;
  Prepare(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights");
  Impersonation nobody(NobodySid());
  DWORD value = 1, size = sizeof value;
  EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights", u"Mark", REG_DWORD, &value, sizeof value),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHSetValueW(HKEY_CLASSES_ROOT, u"Forged", u"Mark", REG_DWORD, &value, sizeof value), ERROR_ACCESS_DENIED);
  ScopedKey machine;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, machine.Out()), ERROR_SUCCESS);
  EXPECT_EQ(SHDeleteKeyW(machine.Get(), u"Rights"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights", u"Mark", RRF_RT_REG_DWORD, nullptr, &value, &size),
            ERROR_SUCCESS);
  // The own hive is the user's to change, through the predefined root as through a handle.
  EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Mine", u"Mark", REG_DWORD, &value, sizeof value),
            ERROR_SUCCESS);
  ScopedKey user;
  EXPECT_EQ(RegOpenCurrentUser(KEY_ALL_ACCESS, user.Out()), ERROR_SUCCESS);
}

TEST(RegistryRights, NoCallerCreatesKeysBelowTheUsersRootOrDeletesTopKeys) {
  tlm::testing::TempRoot root;
  Impersonation system(kSystem);
  ScopedKey key;
  EXPECT_EQ(CreateKey(HKEY_USERS, u"S-1-5-21-1-2-3-1001", key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateKey(HKEY_USERS, u"Made\\Deeper", key), ERROR_ACCESS_DENIED);
  DWORD value = 1;
  EXPECT_EQ(RegSetKeyValueW(HKEY_USERS, u"Made", u"Mark", REG_DWORD, &value, sizeof value), ERROR_ACCESS_DENIED);
  ScopedKey users;
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, nullptr, 0, MAXIMUM_ALLOWED, users.Out()), ERROR_SUCCESS);
  EXPECT_EQ(CreateKey(users.Get(), u"Made", key), ERROR_ACCESS_DENIED);
  // Inside a loaded hive its own rights decide.
  EXPECT_EQ(CreateKey(HKEY_USERS, u".DEFAULT\\Software\\Made", key), ERROR_SUCCESS);

  for (const char16_t* top : {u"SOFTWARE", u"SYSTEM"}) {
    EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, top), ERROR_ACCESS_DENIED) << tlm::platform::Utf16ToUtf8(top);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, top), ERROR_ACCESS_DENIED);
    ScopedKey still;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, top, 0, KEY_READ, still.Out()), ERROR_SUCCESS);
  }
  EXPECT_EQ(SHDeleteKeyW(HKEY_USERS, u".DEFAULT"), ERROR_ACCESS_DENIED);
  // Below the top keys deleting works as before.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed\\Inner", key), ERROR_SUCCESS);
  key.Reset();
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed"), ERROR_SUCCESS);
}
