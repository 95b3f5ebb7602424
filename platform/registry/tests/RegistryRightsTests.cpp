// The registry's rights: what each hive lets each identity do, checked through impersonation, the
// keys no caller may create or delete, and users' hives kept in files of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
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

namespace {

// The bytes of a file, empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Contains(const std::string& bytes, const std::u16string& text) {
  return bytes.find(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)) != std::string::npos;
}

}  // namespace

TEST(RegistryRights, AUsersHiveIsAFileOnlyThatUserReads) {
  tlm::testing::TempRoot root;
  const std::u16string nobody = NobodySid();
  const std::u16string secret = u"only-for-nobody-4c1d";
  {
    Impersonation as(nobody);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Private", u"Secret", REG_SZ, secret.c_str(),
                              static_cast<DWORD>((secret.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  const auto folder = root.Path() / "hives" / tlm::platform::Utf16ToUtf8(nobody);
  const auto file = folder / "ntuser.db";
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  const passwd* account = getpwnam("nobody");
  if (geteuid() == 0 && account) {
    EXPECT_EQ(st.st_uid, account->pw_uid);  // given to its user
  }
  ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_FALSE(Contains(FileBytes(root.Path() / "registry.db") + FileBytes(root.Path() / "registry.db-wal"), secret));
  // The hive is listed below HKEY_USERS and read through it by those who may.
  ScopedKey listed;
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, (nobody + u"\\Software\\Private").c_str(), 0, KEY_READ, listed.Out()),
            ERROR_SUCCESS);

  if (geteuid() != 0) GTEST_SKIP() << "another account is needed to try reading the file";
  if (!tlm::testing::OtherAccountsCanReach(root.Path()))
    GTEST_SKIP() << "the temporary folder is closed to other accounts: " << root.Path().parent_path();
  // The root is shared: every account may use the machine's database.
  namespace fs = std::filesystem;
  fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"})
    fs::permissions(root.Path() / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  // Another account of the machine can neither open the file nor read the hive through the registry.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(4242) != 0 || setuid(4242) != 0) _exit(10);
    if (open(file.c_str(), O_RDONLY) >= 0 || errno != EACCES) _exit(11);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, (nobody + u"\\Software\\Private").c_str(), 0, KEY_READ, &key) != ERROR_ACCESS_DENIED)
      _exit(12);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RegistryRights, AUsersKeysKeptByAnOlderRegistryMoveIntoTheHivesFile) {
  tlm::testing::TempRoot root;
  const std::u16string sid = u"S-1-22-1-4343";
  ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // the machine's database exists
  // Keys of the user as an older registry kept them: below HKEY_USERS of the machine's database.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((root.Path() / "registry.db").c_str(), &db), SQLITE_OK);
  auto insertKey = [&](sqlite3_int64 parent, const std::u16string& name) {
    std::u16string upper = tlm::platform::Upcase(name);
    std::string bigEndian;
    for (char16_t c : upper) bigEndian += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO keys(parent, name, upper, boot, written) VALUES (?, ?, ?, NULL, 0)", -1, &stmt,
                       nullptr);
    sqlite3_bind_int64(stmt, 1, parent);
    sqlite3_bind_blob(stmt, 2, name.data(), static_cast<int>(name.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_blob(stmt, 3, bigEndian.data(), static_cast<int>(bigEndian.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    return sqlite3_last_insert_rowid(db);
  };
  sqlite3_int64 user = insertKey(2, sid);
  sqlite3_int64 software = insertKey(user, u"Software");
  sqlite3_stmt* value = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO key_values(key, name, upper, type, data, seq) VALUES (?, ?, ?, 4, ?, 1)", -1,
                     &value, nullptr);
  const std::u16string name = u"Kept";
  const std::string upper = std::string("\0K\0E\0P\0T", 8);
  DWORD data = 77;
  sqlite3_bind_int64(value, 1, software);
  sqlite3_bind_blob(value, 2, name.data(), 8, SQLITE_TRANSIENT);
  sqlite3_bind_blob(value, 3, upper.data(), 8, SQLITE_TRANSIENT);
  sqlite3_bind_blob(value, 4, &data, 4, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(value), SQLITE_DONE);
  sqlite3_finalize(value);

  {
    Impersonation as(sid);
    DWORD kept = 0, size = sizeof kept;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software", u"Kept", RRF_RT_REG_DWORD, nullptr, &kept, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(kept, 77u);
  }
  // The machine's database keeps only the user's listing key, without its old contents.
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM keys WHERE parent = ?", -1, &count, nullptr);
  sqlite3_bind_int64(count, 1, user);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 0);
  sqlite3_finalize(count);
  sqlite3_close(db);
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "hives" / "S-1-22-1-4343" / "ntuser.db"));
}
