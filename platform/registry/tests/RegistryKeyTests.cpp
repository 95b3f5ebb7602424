// The registry's keys: predefined roots, create and open, names, order, deletion, rights, volatility, users.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "RegistryTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/handles.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

using tlm::testing::CreateKey;
using tlm::testing::DwordBytes;
using tlm::testing::QueryBytes;
using tlm::testing::ScopedKey;
using tlm::testing::SetValue;

namespace {

// The names of a key's subkeys in enumeration order.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  // Both the index and the buffer belong to the loop: the call is asked for subkey 0, 1, 2 and so
  // on until it reports no more, so an empty key gives an empty vector.
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    // A key name has at most 255 characters, so 256 leaves room for the terminator and the walk
    // should not meet ERROR_MORE_DATA. The size is set anew on each turn because the call
    // overwrites it with the length of the name it found.
    WCHAR name[256];
    DWORD size = 256;
    LSTATUS status = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    // Whatever ends the walk, the names gathered so far are returned. A status other than
    // ERROR_NO_MORE_ITEMS, such as ERROR_KEY_DELETED, also marks the running test as failed, so a
    // list cut short does not pass unnoticed.
    if (status != ERROR_SUCCESS) {
      EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
      return names;
    }
    names.emplace_back(name, size);
  }
}

// Every status but success counts as "not there", and the key is opened with KEY_READ, so a root
// handle without special rights is enough. Tests that care about the exact error call
// RegOpenKeyExW themselves.
bool KeyExists(HKEY root, const char16_t* path) {
  ScopedKey key;
  return RegOpenKeyExW(root, path, 0, KEY_READ, key.Out()) == ERROR_SUCCESS;
}

// Runs `body` on a thread of its own, which has a connection of its own to the registry.
template <class Body>
void OnNewThread(Body body) {
  // Joining at once makes the call synchronous: the body has finished before the next line of the
  // test runs, so it may capture locals by reference and its changes are complete when it returns.
  std::thread thread(body);
  thread.join();
}

// Runs SQL on a registry file directly, as another program would change it.
void ExecOnFile(const std::filesystem::path& file, const std::string& sql) {
  // The ASSERT leaves only this helper, not the test that called it. The SQL may hold several
  // statements separated by semicolons, which sqlite3_exec runs in order until one fails.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Registry connections of the test may still hold a lock on the file; SQLite then retries for up
  // to 5000 ms before it answers busy.
  sqlite3_busy_timeout(db, 5000);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The hive file of the current user in `root`.
std::filesystem::path OwnHiveFile(const std::filesystem::path& root) {
  // With an effective user id of 1000 and no acting user set, this is
  // hives/S-1-22-1-1000/ntuser.db below the root. The SID is that of the calling thread, so call
  // this where no other user is being acted for.
  return root / "hives" / tlm::platform::Utf16ToUtf8(tlm::platform::CurrentUserSid()) / "ntuser.db";
}

}  // namespace

TEST(RegistryKeys, PredefinedRootsAreSignExtendedAndAlwaysThere) {
  tlm::testing::TempRoot root;
  // The predefined handles are 32-bit numbers with the top bit set, widened as signed values:
  // 0x80000000 becomes 0xFFFFFFFF80000000 and not 0x0000000080000000. Code that compares handles
  // as 64-bit values depends on this.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT), 0xFFFFFFFF80000000ull);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_CONFIG), 0xFFFFFFFF80000005ull);
  EXPECT_TRUE(KeyExists(HKEY_USERS, u".DEFAULT"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes"));
  // Closing a predefined root succeeds but has no effect: HKEY_CLASSES_ROOT and
  // HKEY_CURRENT_CONFIG are used again right below.
  for (HKEY predefined : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
    EXPECT_EQ(RegCloseKey(predefined), ERROR_SUCCESS);

  // HKCR and HKCC are views of keys below HKLM.
  ScopedKey cls, config;
  ASSERT_EQ(CreateKey(HKEY_CLASSES_ROOT, u".tlm", cls), ERROR_SUCCESS);
  // The key is made through one root and looked up through the other, in another case, so this
  // holds only if both lead to the same stored key.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.TLM"));
  ASSERT_EQ(CreateKey(HKEY_CURRENT_CONFIG, u"Printers", config), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\Printers"));
}

TEST(RegistryKeys, CreateReportsDispositionAndOpensWithoutCase) {
  tlm::testing::TempRoot root;
  ScopedKey key;
  DWORD disposition = 0;
  // None of the keys below SOFTWARE exist yet; the one call makes Talmo, Driver and Settings, and
  // the disposition speaks of the last of them.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\Driver\\Settings", key, KEY_ALL_ACCESS,
                      REG_OPTION_NON_VOLATILE, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // Same path in another case and with one backslash at the end, which is accepted and ignored.
  // The disposition must change from created to opened, or a second key would have been made
  // beside the first.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"software\\TALMO\\driver\\settings\\", key, KEY_ALL_ACCESS,
                      REG_OPTION_NON_VOLATILE, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  ScopedKey parent, child;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\talmo", 0, KEY_READ, parent.Out()), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(parent.Get(), u"DRIVER\\Settings", 0, KEY_READ, child.Out()), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(parent.Get(), u"Missing", 0, KEY_READ, child.Out()), ERROR_FILE_NOT_FOUND);
  // The open two lines above had put a handle here. After the failed one it is null, so a failed
  // open leaves no older handle behind to be used by mistake.
  EXPECT_EQ(child.Get(), nullptr);
  // An empty path opens the key itself again, in a handle of its own.
  ASSERT_EQ(RegOpenKeyExW(parent.Get(), nullptr, 0, KEY_READ, child.Out()), ERROR_SUCCESS);
  EXPECT_NE(child.Get(), parent.Get());
  EXPECT_EQ(SubkeyNames(child.Get()), std::vector<std::u16string>{u"Driver"});

  // The old forms answer the handle they were given for an empty path.
  HKEY same = nullptr;
  // A plain HKEY is used here because the answer is the caller's own handle and not a new one;
  // wrapping it in a ScopedKey would close the parent's handle a second time.
  EXPECT_EQ(RegOpenKeyW(parent.Get(), u"", &same), ERROR_SUCCESS);
  EXPECT_EQ(same, parent.Get());
  EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, HKEY_LOCAL_MACHINE);
  ScopedKey created;
  EXPECT_EQ(RegCreateKeyW(parent.Get(), u"Other", created.Out()), ERROR_ACCESS_DENIED);  // parent is KEY_READ
  // The predefined root has the right to create that the KEY_READ handle lacks, so the same kind
  // of call succeeds from here.
  EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\Other", created.Out()), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\Other", created.Out()), ERROR_SUCCESS);
}

TEST(RegistryKeys, NamesKeepTheirCaseAndEnumerateInCaselessOrder) {
  tlm::testing::TempRoot root;
  ScopedKey parent, child;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order", parent), ERROR_SUCCESS);
  // The names are created out of order and mix cases, an underscore and a letter beyond ASCII, so
  // that neither creation order nor a comparison of the names as written gives the expected list.
  for (const char16_t* name : {u"beta", u"_under", u"Alpha", u"\u00e4rger", u"GAMMA", u"alphabet", u"Zulu"})
    ASSERT_EQ(CreateKey(parent.Get(), name, child), ERROR_SUCCESS);
  // Creating with another case opens the existing key and keeps its name as first written.
  ASSERT_EQ(CreateKey(parent.Get(), u"ALPHA", child), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(parent.Get(), u"\u00c4RGER", child), ERROR_SUCCESS);
  // Names are ordered by their upper-case form, code unit by code unit. The underscore (0x5F)
  // therefore follows "ZULU", whose Z is 0x5A; in lower case it would come before "alpha", as a is
  // 0x61. The last name sorts by its capital, U+00C4, after all of ASCII. "Alpha" precedes
  // "alphabet" as its prefix.
  std::vector<std::u16string> expected = {u"Alpha", u"alphabet", u"beta", u"GAMMA", u"Zulu", u"_under", u"\u00e4rger"};
  EXPECT_EQ(SubkeyNames(parent.Get()), expected);
}

TEST(RegistryKeys, EnumKeyBufferSizes) {
  tlm::testing::TempRoot root;
  ScopedKey parent, child;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Sizes", parent), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(parent.Get(), u"Five5", child), ERROR_SUCCESS);
  // The capacity is in characters and counts the terminator, while the length answered on success
  // leaves it out.
  struct Case {
    DWORD capacity;
    LSTATUS status;
    DWORD answered;
  };
  // "Five5" has five characters: a capacity of 6 just fits it with its terminator, 5 is one short,
  // and 0 has no room at all. The 100 shows that a large buffer is answered with the length of the
  // name, not with its own size.
  for (const Case& c : {Case{6, ERROR_SUCCESS, 5}, Case{5, ERROR_MORE_DATA, 5}, Case{0, ERROR_MORE_DATA, 0},
                        Case{100, ERROR_SUCCESS, 5}}) {
    WCHAR name[100] = {};
    DWORD size = c.capacity;
    FILETIME written{};
    EXPECT_EQ(RegEnumKeyExW(parent.Get(), 0, name, &size, nullptr, nullptr, nullptr, &written), c.status)
        << c.capacity;
    // The length, the text and the time are looked at only after a success; when the buffer is too
    // small the status alone is checked.
    if (c.status == ERROR_SUCCESS) {
      EXPECT_EQ(size, c.answered);
      EXPECT_EQ(std::u16string(name), u"Five5");
      // The high half of a FILETIME grows by one about every 430 seconds from 1601 on, so a real
      // time of last write cannot have zero here.
      EXPECT_NE(written.dwHighDateTime, 0u);
    }
  }
  WCHAR name[10];
  // The older call takes its capacity by value and reports no length, but has the same boundary: 6
  // fits the name, 5 does not. Index 1 lies past the only subkey.
  EXPECT_EQ(RegEnumKeyW(parent.Get(), 0, name, 6), ERROR_SUCCESS);
  EXPECT_EQ(RegEnumKeyW(parent.Get(), 0, name, 5), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyW(parent.Get(), 1, name, 10), ERROR_NO_MORE_ITEMS);
  DWORD size = 10;
  // A missing name buffer is a wrong parameter even though the index is valid and the size claims
  // ten characters.
  EXPECT_EQ(RegEnumKeyExW(parent.Get(), 0, nullptr, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST(RegistryKeys, BadPathsHandlesAndOptions) {
  tlm::testing::TempRoot root;
  // One name may have 255 characters; 256 is refused wherever in the path it stands, which the
  // cases below try both as the first name and after SOFTWARE.
  std::u16string longest(255, u'k'), tooLong(256, u'k');
  struct Case {
    std::u16string path;
    LSTATUS status;
  };
  for (const Case& c : {Case{u"\\Leading", ERROR_BAD_PATHNAME}, Case{u"Double\\\\Slash", ERROR_BAD_PATHNAME},
                        Case{tooLong, ERROR_INVALID_PARAMETER}, Case{u"SOFTWARE\\" + tooLong, ERROR_INVALID_PARAMETER},
                        Case{longest, ERROR_SUCCESS}, Case{u"Trailing\\", ERROR_SUCCESS}}) {
    ScopedKey key;
    // Creating has to come before opening: the two good paths can be opened only because this line
    // made them, while the bad ones must fail in both calls with the same status, not with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(CreateKey(HKEY_LOCAL_MACHINE, c.path.c_str(), key), c.status) << c.path.size();
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, KEY_READ, key.Out()), c.status);
  }

  ScopedKey closed;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Closed", closed), ERROR_SUCCESS);
  // The raw value is saved before Reset closes the key, so that the loop below can try a handle
  // that was valid once.
  HKEY stale = closed.Get();
  closed.Reset();
  // A handle of another kind is not a key, and closing it as one leaves it alone.
  struct Other : tlm::platform::KernelObject {};
  // Registry keys and other objects share one handle table, so this value is a live handle whose
  // object merely has the wrong type. The registry calls have to check the type and not only that
  // the entry exists.
  HANDLE other = tlm::platform::HandleTable::Insert(std::make_shared<Other>());
  // Five ways to be no key: null, closed, a live object of another type, a number that was not
  // handed out here, and a number in the predefined range that is not one of the roots.
  for (HKEY bad : {static_cast<HKEY>(nullptr), stale, reinterpret_cast<HKEY>(other), reinterpret_cast<HKEY>(0x12345),
                   TLM_PREDEFINED_HKEY(0x80000004)}) {
    ScopedKey key;
    DWORD size = 0;
    // Each call must look at the handle first: the name "x" does not exist either, yet the answer
    // is ERROR_INVALID_HANDLE and not ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegOpenKeyExW(bad, u"x", 0, KEY_READ, key.Out()), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(bad, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExW(bad, u"x", 0, REG_NONE, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyW(bad, u"x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
  }
  // This succeeds only if the RegCloseKey in the loop refused the handle without removing it from
  // the table.
  EXPECT_EQ(CloseHandle(other), TRUE);

  ScopedKey key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // The option to create a link is refused outright, and not quietly treated as an ordinary key.
  EXPECT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Link", key, KEY_ALL_ACCESS, REG_OPTION_CREATE_LINK),
            ERROR_INVALID_PARAMETER);
}

TEST(RegistryKeys, DeleteKeyIsLeafOnlyAndShellDeleteIsRecursive) {
  tlm::testing::TempRoot root;
  ScopedKey key;
  // The tree is SOFTWARE\Tree with Branch\Leaf and Other below it. Leaf gets a value so that its
  // later deletion shows that values, unlike subkeys, do not stand in the way.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch\\Leaf", key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key.Get(), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Other", key), ERROR_SUCCESS);
  key.Reset();

  // A key with subkeys is refused with ERROR_ACCESS_DENIED although the root handle has full
  // rights; the status here means "not a leaf". The Ex form behaves the same.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree", KEY_WOW64_64KEY, 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TREE\\branch\\LEAF"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch\\Leaf"));

  // Leaf was just deleted, so this makes it again with a key below it. The recursive delete then
  // has more than one level to remove, and Other must survive it.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch\\Leaf\\Deeper", key), ERROR_SUCCESS);
  key.Reset();
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Other"));
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch"), ERROR_FILE_NOT_FOUND);

  // RegDeleteTreeW without a path empties the key and keeps it.
  ScopedKey tree;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree", tree), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(tree.Get(), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(tree.Get(), nullptr), ERROR_SUCCESS);
  // Both counts start at 9 so that the zeros checked below can only come from the call.
  DWORD subkeys = 9, values = 9;
  EXPECT_EQ(RegQueryInfoKeyW(tree.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_EQ(values, 0u);
  ASSERT_EQ(CreateKey(tree.Get(), u"A\\B", key), ERROR_SUCCESS);
  // Given a path, the same function removes the named key along with all below it, where the null
  // path above kept the key. The open handle to Tree does not prevent this.
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree"));

  // The roots and the hives below HKEY_USERS stay.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyW(HKEY_USERS, u".DEFAULT"), ERROR_ACCESS_DENIED);
}

// A path of `depth` names "K\\K\\...".
std::u16string DeepPath(std::size_t depth) {
  std::u16string path;
  // The separator goes before every name but the first: depth 3 gives "K\K\K", and depth 0 an
  // empty path. Since all names are alike, SHDeleteKeyW on the first K removes the whole chain.
  for (std::size_t i = 0; i < depth; ++i) path += i ? u"\\K" : u"K";
  return path;
}

TEST(RegistryKeys, KeysLieAtMost512LevelsDeepAndEveryOneCanBeDeleted) {
  tlm::testing::TempRoot root;
  ScopedKey key;
  // HKLM\SOFTWARE is level 1: 511 names below it reach the deepest level.
  EXPECT_EQ(CreateKey(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\Over\\" + DeepPath(511)).c_str(), key),
            ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Over"));  // nothing of the refused path is made
  // A path far beyond the limit has to get the same plain answer as one that is a single level too
  // deep.
  EXPECT_EQ(CreateKey(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\Deep\\" + DeepPath(30000)).c_str(), key),
            ERROR_INVALID_PARAMETER);
  // SOFTWARE is level 1, so its 511 names end exactly at level 512. The refused path above had
  // Over in between and would have ended at 513.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\" + DeepPath(511)).c_str(), key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key.Get(), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  ScopedKey deeper;
  // The limit counts from the root of the hive and not from the handle: a single name below the
  // level 512 key would be level 513.
  EXPECT_EQ(CreateKey(key.Get(), u"One", deeper), ERROR_INVALID_PARAMETER);
  ScopedKey copy;
  // The 510 levels below SOFTWARE\K do not fit below level 3.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Copy\\Here", copy), ERROR_SUCCESS);
  // Copy is level 2 and Here level 3, so the deepest copied key would be level 3 + 510 = 513. Only
  // the last level does not fit, which is why the next check looks for the first one having been
  // undone.
  EXPECT_EQ(SHCopyKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\K", copy.Get(), 0), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(KeyExists(copy.Get(), u"K"));  // the copy is one transaction
  key.Reset();
  // This takes 510 levels in one call and leaves SOFTWARE\K, now empty, for the shell call that
  // follows.
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\K\\K"), ERROR_SUCCESS);
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\K"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\K"));

  // A tree deeper than that, as an older registry let it be made, is deleted too.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old", key), ERROR_SUCCESS);
  key.Reset();
  // The rows are chained by id: row 1 hangs below the key just made, and row i has id 1000000 + i
  // and parent 999999 + i, which is the row before it. Row 2 is 1000002 with parent 1000001. This
  // gives 3000 nested keys, which CreateKey would refuse.
  ExecOnFile(root.Path() / "registry.db",
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO keys(id, parent, name, upper, written) SELECT 1000000 + i, "
             "CASE WHEN i = 1 THEN (SELECT id FROM keys WHERE name = X'4f006c006400') ELSE 999999 + i END, "
             "X'4b00', X'004b', 0 FROM n;"
             "UPDATE keys SET changes = changes + 1 WHERE name = X'4f006c006400';");
  // The limit applies to creating keys, not to opening them: a path of 2999 names below Old still
  // resolves. Without this check a failed insert would let the deletion below pass for the wrong
  // reason.
  ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\Old\\" + DeepPath(2999)).c_str()));
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old"));
}

TEST(RegistryKeys, EveryHiveTakes512LevelsCountedFromItsOwnRoot) {
  tlm::testing::TempRoot root;
  // A user's hive is rooted at HKU\<SID> (HKCU), .DEFAULT at HKU\.DEFAULT: 512 names below
  // either reach the deepest level, as 512 names below HKLM do.
  const std::u16string hkuUser = tlm::platform::CurrentUserSid() + u"\\";
  // Each case pairs a root handle with the way from there to the top of a hive, so the same steps
  // can run against each.
  struct Case {
    HKEY root;
    std::u16string prefix;  // the path from the root to the hive's root
  };
  // The first two cases reach the same hive, once directly and once through HKEY_USERS, where the
  // SID takes up a name of the path but must not count as a level.
  const Case cases[] = {{HKEY_CURRENT_USER, u""}, {HKEY_USERS, hkuUser}, {HKEY_USERS, u".DEFAULT\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.prefix));
    ScopedKey key, deeper;
    // Over is one name and 512 follow it, 513 in all. The next creation leaves Over out and lands
    // exactly on 512.
    EXPECT_EQ(CreateKey(c.root, (c.prefix + u"Over\\" + DeepPath(512)).c_str(), key), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(KeyExists(c.root, (c.prefix + u"Over").c_str()));  // nothing of the refused path is made
    ASSERT_EQ(CreateKey(c.root, (c.prefix + DeepPath(512)).c_str(), key), ERROR_SUCCESS);
    EXPECT_EQ(CreateKey(key.Get(), u"One", deeper), ERROR_INVALID_PARAMETER);
    key.Reset();
    // Clearing the chain lets the second case, which works on the same hive as the first, create
    // its 512 keys anew and not find them already made.
    EXPECT_EQ(SHDeleteKeyW(c.root, (c.prefix + u"K").c_str()), ERROR_SUCCESS);
  }
  // The user's deepest key is the same key however it is reached.
  ScopedKey viaUsers;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, DeepPath(512).c_str(), viaUsers), ERROR_SUCCESS);
  // Made through HKEY_CURRENT_USER and found through HKEY_USERS; were the SID counted, this path
  // would be 513 levels long.
  EXPECT_TRUE(KeyExists(HKEY_USERS, (hkuUser + DeepPath(512)).c_str()));
  ScopedKey deeper;
  EXPECT_EQ(CreateKey(HKEY_USERS, (hkuUser + DeepPath(513)).c_str(), deeper), ERROR_INVALID_PARAMETER);
  // HKCR is HKLM\SOFTWARE\Classes (level 2): its keys count from HKLM.
  ScopedKey classes;
  // Classes is level 2, so 511 names would end at 513 and 510 end at 512. A view that starts
  // inside a hive does not get a count of its own.
  EXPECT_EQ(CreateKey(HKEY_CLASSES_ROOT, DeepPath(511).c_str(), classes), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(CreateKey(HKEY_CLASSES_ROOT, DeepPath(510).c_str(), classes), ERROR_SUCCESS);
}

TEST(RegistryKeys, HandlesOfDeletedKeysAnswerKeyDeleted) {
  tlm::testing::TempRoot root;
  ScopedKey key;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed", key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key.Get(), u"v", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
  // Deleted by another thread, through its own connection.
  OnNewThread([] { EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed"), ERROR_SUCCESS); });
  ScopedKey again;
  // The old handle must stay bound to the deleted key. If handles were resolved by name, it would
  // silently come back to life on this new one and the checks below would succeed.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed", again), ERROR_SUCCESS);  // a new key, same name

  DWORD size = 4, index = 0;
  WCHAR name[16];
  DWORD nameSize = 16;
  ScopedKey child;
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetValue(key.Get(), u"v", REG_DWORD, DwordBytes(8)), ERROR_KEY_DELETED);
  EXPECT_EQ(CreateKey(key.Get(), u"child", child), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(key.Get(), index, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(key.Get()), ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(again.Get()), ERROR_SUCCESS);
  // The new key starts empty: the value 7 written to the deleted key of that name is not
  // inherited.
  EXPECT_EQ(QueryBytes(again.Get(), u"v"), std::vector<BYTE>{});
  // A handle to a deleted key still has to be closed, and closing it succeeds. Release hands the
  // raw handle over so that it is closed here and not again by the ScopedKey.
  EXPECT_EQ(RegCloseKey(key.Release()), ERROR_SUCCESS);
}

TEST(RegistryKeys, HandleRightsLimitWhatItMayDo) {
  tlm::testing::TempRoot root;
  ScopedKey full;
  // The child is created first, which makes Rights on the way; the second call then opens Rights
  // itself, and that handle is the one that writes the value.
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights\\Existing", full), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights", full), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(full.Get(), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);

  // Three spellings of read access that must give the same rights: the plain one, the one with the
  // 64-bit view flag, which adds nothing, and the generic one, which has to be mapped to key
  // rights.
  for (REGSAM readOnly : {REGSAM{KEY_READ}, REGSAM{KEY_READ | KEY_WOW64_64KEY}, REGSAM{GENERIC_READ}}) {
    ScopedKey key, child;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights", 0, readOnly, key.Out()), ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(key.Get(), u"v"), DwordBytes(1));
    EXPECT_EQ(SetValue(key.Get(), u"v", REG_DWORD, DwordBytes(2)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetValue(key.Get(), u"new", REG_DWORD, DwordBytes(2)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key.Get(), u"v"), ERROR_ACCESS_DENIED);
    // With a null subkey this call works on the handle itself, so it is bound by the rights of the
    // handle like a direct write.
    EXPECT_EQ(RegSetKeyValueW(key.Get(), nullptr, u"v", REG_DWORD, DwordBytes(2).data(), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateKey(key.Get(), u"New", child), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateKey(key.Get(), u"Existing", child), ERROR_SUCCESS);  // opening needs no right here
    EXPECT_EQ(RegDeleteTreeW(key.Get(), nullptr), ERROR_ACCESS_DENIED);
  }
  // The value is still 1, so none of the refused writes and deletions in the loop had an effect
  // before being turned down.
  EXPECT_EQ(QueryBytes(full.Get(), u"v"), DwordBytes(1));

  ScopedKey writeOnly;
  // The opposite case: a handle that may only set values can neither read nor enumerate, not even
  // to ask for the size of a value, yet its write below succeeds.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights", 0, KEY_SET_VALUE, writeOnly.Out()), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(writeOnly.Get(), u"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  WCHAR name[16];
  DWORD nameSize = 16;
  EXPECT_EQ(RegEnumKeyExW(writeOnly.Get(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetValue(writeOnly.Get(), u"v", REG_DWORD, DwordBytes(3)), ERROR_SUCCESS);
}

TEST(RegistryKeys, VolatileKeysEndWithTheBoot) {
  tlm::testing::TempRoot root;
  ScopedKey stable, temp, child;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Stable", stable), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Temp", temp, KEY_ALL_ACCESS, REG_OPTION_VOLATILE),
            ERROR_SUCCESS);
  ASSERT_EQ(SetValue(temp.Get(), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  // A lasting key below a volatile one would lose its parent at the next boot, so it is refused.
  // The RegSetKeyValueW on the next line would have to create the missing subkey first and fails
  // for the same reason.
  EXPECT_EQ(CreateKey(temp.Get(), u"Stable", child), ERROR_CHILD_MUST_BE_VOLATILE);
  EXPECT_EQ(RegSetKeyValueW(temp.Get(), u"Stable", u"v", REG_NONE, nullptr, 0), ERROR_CHILD_MUST_BE_VOLATILE);
  ASSERT_EQ(CreateKey(temp.Get(), u"Child", child, KEY_ALL_ACCESS, REG_OPTION_VOLATILE), ERROR_SUCCESS);
  // The other way round is allowed: a volatile key may lie below a lasting one, and after the
  // reboot it alone is gone.
  ASSERT_EQ(CreateKey(stable.Get(), u"Temp", child, KEY_ALL_ACCESS, REG_OPTION_VOLATILE), ERROR_SUCCESS);
  // Opening an existing stable key with the volatile option opens it as it is.
  DWORD disposition = 0;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Stable", child, KEY_ALL_ACCESS, REG_OPTION_VOLATILE,
                      &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  ScopedKey stableChild;
  // The handle was opened with the volatile option, yet a lasting child is accepted below it, so
  // the key did not turn volatile. Sub is looked for again after the reboot.
  EXPECT_EQ(CreateKey(child.Get(), u"Sub", stableChild), ERROR_SUCCESS);

  // A connection opened later in the same boot (another thread) still sees them.
  OnNewThread([] { EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Temp\\Child")); });

  // The boot ends while the handles of this test stay open, so the checks that follow cover both
  // the stored keys and the handles that outlived them.
  ASSERT_EQ(tlm::platform::RegistrySimulateReboot(), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Temp"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Stable\\Temp"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Stable\\Sub"));
  // A handle to a volatile key does not outlive the boot: it answers as if the key had been
  // deleted, even once the name is used again below.
  EXPECT_EQ(SetValue(temp.Get(), u"v", REG_DWORD, DwordBytes(2)), ERROR_KEY_DELETED);
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Temp", temp, KEY_ALL_ACCESS, REG_OPTION_VOLATILE),
            ERROR_SUCCESS);
  // A fresh connection must discard keys of earlier boots only; this one belongs to the boot that
  // began with the simulated restart.
  OnNewThread([] { EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Temp")); });
}

TEST(RegistryKeys, VolatileKeysOfAnEarlierKernelBootAreGoneOnOpen) {
  tlm::testing::TempRoot root;
  ScopedKey temp;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Temp", temp, KEY_ALL_ACCESS, REG_OPTION_VOLATILE),
            ERROR_SUCCESS);
  temp.Reset();
  // As if the machine had restarted: the key carries the id of another boot.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((root.Path() / "registry.db").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  // Only volatile keys carry a boot id, so the condition picks out Temp and leaves lasting keys
  // alone.
  EXPECT_EQ(sqlite3_exec(db, "UPDATE keys SET boot = 'an-earlier-boot#0' WHERE boot IS NOT NULL", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // Leftover volatile keys are dropped when a connection opens. This thread already has one, so
  // the check needs a new thread.
  OnNewThread([] { EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Temp")); });
}

TEST(RegistryKeys, VolatileKeysOfAnEarlierBootAreGoneFromAUsersHiveOnOpen) {
  tlm::testing::TempRoot root;
  // The keys are made on a thread that has ended before the file is edited, and the main thread
  // does not touch the user's hive itself. The check at the end thus meets it with a new
  // connection.
  OnNewThread([] {
    ScopedKey stable, earlier, current;
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software", stable), ERROR_SUCCESS);
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Earlier", earlier, KEY_ALL_ACCESS, REG_OPTION_VOLATILE),
              ERROR_SUCCESS);
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Current", current, KEY_ALL_ACCESS, REG_OPTION_VOLATILE),
              ERROR_SUCCESS);
  });
  // One of them as if made before the machine restarted; the hive keeps no boot of its own.
  ExecOnFile(OwnHiveFile(root.Path()),
             "UPDATE keys SET boot = 'an-earlier-boot#0' WHERE boot IS NOT NULL AND "
             "id = (SELECT MIN(id) FROM keys WHERE boot IS NOT NULL)");
  OnNewThread([] {
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Earlier"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Current"));
  });
}

TEST(RegistryKeys, AUsersHiveLoadedBeforeOpensWithoutTheMachinesDatabase) {
  tlm::testing::TempRoot root;
  // The first thread loads the user's hive while the machine's database still works, which is the
  // condition for opening it without that database later.
  OnNewThread([] {
    ScopedKey key;
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Mine", key), ERROR_SUCCESS);
    ASSERT_EQ(SetValue(key.Get(), u"v", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
  });
  // The machine's database unusable from now on: only what needs it fails.
  for (const char* name : {"registry.db-wal", "registry.db-shm"}) std::filesystem::remove(root.Path() / name);
  {
    // The block closes the stream, and so flushes it, before the next thread opens the file. 8192
    // bytes of 'x' carry no SQLite header.
    std::ofstream out(root.Path() / "registry.db", std::ios::binary | std::ios::trunc);
    out << std::string(8192, 'x');
  }
  OnNewThread([] {
    ScopedKey key, machine;
    // Reading, writing and opening with full access all work from the hive's own file; only the
    // HKEY_LOCAL_MACHINE call at the end, which needs the ruined file, answers ERROR_BADDB.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_ALL_ACCESS, key.Out()), ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(key.Get(), u"v"), DwordBytes(7));
    EXPECT_EQ(SetValue(key.Get(), u"w", REG_DWORD, DwordBytes(8)), ERROR_SUCCESS);
    EXPECT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\X", machine), ERROR_BADDB);
  });
}

TEST(RegistryKeys, AUsersHiveNotYetListedIsListedWhenOpened) {
  tlm::testing::TempRoot root;
  const std::u16string sid = tlm::platform::CurrentUserSid();
  OnNewThread([] {
    ScopedKey key;
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Mine", key), ERROR_SUCCESS);
  });
  // As if a process was killed after the hive's keys moved but before HKEY_USERS listed it.
  std::string upper;  // the listing's name as the machine's database keeps it: big-endian UTF-16
  // Each code unit becomes four hex digits, highest first: the shifts 12, 8, 4 and 0 turn 'S'
  // (0x0053) into "0053". The result goes into an SQL blob literal, two digits to a byte.
  for (char16_t c : tlm::platform::Upcase(sid)) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int shift : {12, 8, 4, 0}) upper += kHex[(c >> shift) & 0xF];
  }
  // Both records of the listing have to go: the mark in the user's hive that says it was done, and
  // the row in the machine's database that is the listing itself.
  ExecOnFile(OwnHiveFile(root.Path()), "DELETE FROM machine WHERE name = 'listed'");
  ExecOnFile(root.Path() / "registry.db", "DELETE FROM keys WHERE parent = 2 AND upper = X'" + upper + "'");
  OnNewThread([&] {
    // Enumerating HKEY_USERS does not load the hive, so the SID is still absent here. Opening a
    // key below HKEY_CURRENT_USER is what lists it, and the second count must be exactly 1, so the
    // repair adds no duplicate.
    auto listed = SubkeyNames(HKEY_USERS);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), sid), 0);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Mine"));
    listed = SubkeyNames(HKEY_USERS);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), sid), 1);
  });
}

TEST(RegistryKeys, CurrentUserFollowsTheThreadsActingUser) {
  tlm::testing::TempRoot root;
  std::u16string own = tlm::platform::CurrentUserSid();
  // Without an acting user the SID is built from the effective user id of the process: id 1000
  // gives S-1-22-1-1000. All characters are ASCII, so copying them one by one into UTF-16 is a
  // correct conversion.
  std::string expected = "S-1-22-1-" + std::to_string(geteuid());
  EXPECT_EQ(own, std::u16string(expected.begin(), expected.end()));

  ScopedKey key;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Mine", key), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_USERS, (own + u"\\Software\\Mine").c_str()));

  const std::u16string other = u"S-1-5-21-1004336348-1177238915-682003330-1001";
  // The acting user belongs to the thread. Changing it on a thread of its own leaves the main
  // thread as the process's user, which the checks after the join rely on.
  OnNewThread([&] {
    ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(other));
    EXPECT_EQ(tlm::platform::CurrentUserSid(), other);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Mine"));
    ScopedKey theirs, current;
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Theirs", theirs), ERROR_SUCCESS);
    // Unlike the predefined handle, which is looked up for the current acting user on each use,
    // this one is a real handle bound to the user's hive at the moment of opening. It still leads
    // there after the acting user is cleared.
    ASSERT_EQ(RegOpenCurrentUser(KEY_READ, current.Out()), ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists(current.Get(), u"Software\\Theirs"));
    tlm::platform::ClearThreadActingUser();
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Mine"));
    EXPECT_TRUE(KeyExists(current.Get(), u"Software\\Theirs"));  // opened for the acting user
  });
  EXPECT_TRUE(KeyExists(HKEY_USERS, (other + u"\\Software\\Theirs").c_str()));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Theirs"));

  // Refused are an empty text, a missing authority or sub-authority, a negative or non-numeric
  // part, a wrong first letter and a backslash. The last matters because the SID becomes a name in
  // registry paths and a directory name.
  for (const char16_t* bad : {u"", u"S-1-", u"S-1-5-", u"S-1-5--2", u"S-1-5-x", u"X-1-5", u"S-1-5\\Software"})
    EXPECT_FALSE(tlm::platform::SetThreadActingUserSid(bad));
  // A refused SID must leave the thread's identity as it was, not half set or cleared.
  EXPECT_EQ(tlm::platform::CurrentUserSid(), own);
}

TEST(RegistryKeys, QueryInfoCountsLengthsAndLastWrite) {
  tlm::testing::TempRoot root;
  ScopedKey key, child;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Info", key), ERROR_SUCCESS);
  FILETIME before{}, after{};
  // The first time is taken before anything is added, so it can be compared with the one read
  // after two subkeys and two values were made.
  ASSERT_EQ(RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &before),
            ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(key.Get(), u"abc", child), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(key.Get(), u"abcdefgh", child), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key.Get(), u"short", REG_BINARY, std::vector<BYTE>(100)), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key.Get(), u"a-longer-name", REG_BINARY, std::vector<BYTE>(3)), ERROR_SUCCESS);

  // The class buffer starts with a letter in it, so the empty text checked below shows that the
  // call wrote a terminator.
  WCHAR cls[8] = {u'x'};
  DWORD clsSize = 8, subkeys = 0, maxSubkey = 0, maxClass = 9, values = 0, maxName = 0, maxData = 0, security = 9;
  ASSERT_EQ(RegQueryInfoKeyW(key.Get(), cls, &clsSize, nullptr, &subkeys, &maxSubkey, &maxClass, &values, &maxName,
                             &maxData, &security, &after),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(cls), u"");
  EXPECT_EQ(clsSize, 0u);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(maxSubkey, 8u);
  EXPECT_EQ(values, 2u);
  // The maxima are independent of each other: "a-longer-name" has the 13 characters but only 3
  // bytes of data, while the 100 bytes belong to "short". Names count in characters without a
  // terminator, data in bytes.
  EXPECT_EQ(maxName, 13u);
  EXPECT_EQ(maxData, 100u);
  // The two halves are joined into one 64-bit count, since comparing them apart could order two
  // times wrongly when the low half wraps.
  auto count = [](FILETIME t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  // Equal times are allowed because the clock may not have moved on between the two reads.
  EXPECT_GE(count(after), count(before));
  // Against the C library's clock: FILETIME counts 100 ns from 1601.
  std::uint64_t unixSeconds = (count(after) - 116444736000000000ull) / 10000000ull;
  // The number subtracted above is the start of 1970 on the FILETIME scale, and ten million units
  // make a second; a count 50000000 past it is Unix second 5. A minute of slack covers a slow run.
  EXPECT_NEAR(static_cast<double>(unixSeconds), static_cast<double>(std::time(nullptr)), 60.0);
}

TEST(RegistryKeys, ShellCopyKeyCopiesValuesAndSubkeys) {
  tlm::testing::TempRoot root;
  ScopedKey source, sub, destination;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Source", source), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(source.Get(), u"Name", REG_SZ, tlm::testing::TextBytes(u"top")), ERROR_SUCCESS);
  // A null name addresses the key's default value, which has to be copied like the named ones.
  ASSERT_EQ(SetValue(source.Get(), nullptr, REG_DWORD, DwordBytes(5)), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(source.Get(), u"Sub\\Deeper", sub), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(sub.Get(), u"Blob", REG_BINARY, std::vector<BYTE>{1, 2, 3}), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Destination", destination), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(destination.Get(), u"Kept", REG_DWORD, DwordBytes(9)), ERROR_SUCCESS);
  // This differs from the source's "Name" only in case, and has another type. The copy must
  // replace it, type included, and not add a second value; Kept has no counterpart and must stay.
  ASSERT_EQ(SetValue(destination.Get(), u"NAME", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);

  ASSERT_EQ(SHCopyKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Source", destination.Get(), 0), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(QueryBytes(destination.Get(), u"Name", &type), tlm::testing::TextBytes(u"top"));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(QueryBytes(destination.Get(), nullptr), DwordBytes(5));
  EXPECT_EQ(QueryBytes(destination.Get(), u"Kept"), DwordBytes(9));
  ScopedKey copied;
  ASSERT_EQ(RegOpenKeyExW(destination.Get(), u"Sub\\Deeper", 0, KEY_READ, copied.Out()), ERROR_SUCCESS);
  EXPECT_EQ(QueryBytes(copied.Get(), u"Blob"), (std::vector<BYTE>{1, 2, 3}));

  // Into a key of its own tree: the tree as it was is copied once.
  ASSERT_EQ(SHCopyKeyW(source.Get(), nullptr, sub.Get(), 0), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(sub.Get(), u"Sub\\Deeper"));
  EXPECT_FALSE(KeyExists(sub.Get(), u"Sub\\Deeper\\Sub"));
  EXPECT_EQ(QueryBytes(sub.Get(), u"Name"), tlm::testing::TextBytes(u"top"));

  EXPECT_EQ(SHCopyKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", destination.Get(), 0), ERROR_FILE_NOT_FOUND);
  ScopedKey readOnly;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Destination", 0, KEY_READ, readOnly.Out()), ERROR_SUCCESS);
  // The rights of the destination handle are checked: one opened for reading cannot receive a
  // copy, even though the source may be read.
  EXPECT_EQ(SHCopyKeyW(source.Get(), nullptr, readOnly.Get(), 0), ERROR_ACCESS_DENIED);
}

TEST(RegistryKeys, CorruptDatabaseAnswersBadDb) {
  tlm::testing::TempRoot root;
  {
    // The file is ruined before the first registry call of the test, so the very first open meets
    // it.
    std::ofstream out(root.Path() / "registry.db", std::ios::binary);
    out << std::string(8192, 'x');
  }
  ScopedKey key;
  EXPECT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\X", key), ERROR_BADDB);
  DWORD size = 0;
  // A predefined root is always a valid handle, so reading through it has to report the state of
  // the database, and not an invalid handle or a missing value.
  EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"v", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
}

TEST(RegistryKeys, ThreadsWritingOneKeyLoseNothing) {
  tlm::testing::TempRoot root;
  constexpr int kThreads = 4, kValues = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop goes on changing its variable while
    // the threads run. An ASSERT in here ends only its own thread's work; the missing values then
    // show up in the check after the joins.
    threads.emplace_back([t] {
      ScopedKey key;
      // All four threads race to create this key. Whichever comes first makes it and the others
      // open it; each must get success and not an error about a busy database.
      ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", key), ERROR_SUCCESS);
      for (int i = 0; i < kValues; ++i) {
        std::u16string name = tlm::testing::PatternName("thread" + std::to_string(t), i);
        // Value i of thread t holds t * 1000 + i, so thread 2 writes 2007 as its value 7. As i
        // stays below 25, all 100 numbers differ, and a write that landed under another name would
        // be noticed.
        ASSERT_EQ(SetValue(key.Get(), name.c_str(), REG_DWORD, DwordBytes(t * 1000 + i)), ERROR_SUCCESS);
      }
    });
  }
  // Every writer must have finished before the values are read back.
  for (auto& thread : threads) thread.join();
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(QueryBytes(key.Get(), tlm::testing::PatternName("thread" + std::to_string(t), i).c_str()),
                DwordBytes(t * 1000 + i));
}

// A stamp moves with every change of its own database, by this thread or another connection, and
// with nothing else: reads, and changes of the other database, leave it.
TEST(RegistryKeys, TheChangeStampMovesWithChangesOfItsOwnDatabaseOnly) {
  tlm::testing::TempRoot root;
  using tlm::platform::RegistryChangeStamp;
  using tlm::platform::RegistryGetChangeStamp;
  // An error is recorded against the test, yet a stamp is still returned, so one failing call does
  // not stop the remaining cases.
  auto stampOf = [](HKEY hive) {
    RegistryChangeStamp stamp;
    EXPECT_EQ(RegistryGetChangeStamp(hive, &stamp), ERROR_SUCCESS);
    return stamp;
  };
  ScopedKey user, machine;
  // Both keys are made before the first stamps are taken; creating them later would itself move a
  // stamp and blur the first case.
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Stamped", user), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Stamped", machine), ERROR_SUCCESS);
  RegistryChangeStamp hkcu = stampOf(HKEY_CURRENT_USER), hklm = stampOf(HKEY_LOCAL_MACHINE);
  EXPECT_NE(hkcu, hklm);
  // HKEY_CLASSES_ROOT is a view into HKEY_LOCAL_MACHINE, so both share one database and one stamp.
  EXPECT_EQ(stampOf(HKEY_CLASSES_ROOT), hklm);

  // Each case holds an action and says which of the two stamps it must move; a stamp not named
  // must stay exactly equal.
  struct Case {
    const char* what;
    std::function<void()> change;
    bool movesUser, movesMachine;
  };
  // The cases run in order and share state: the deletion of "v" works because earlier cases wrote
  // it. Writing the same data again still counts as a change. The last case names a key that was
  // not made, so nothing changes and neither stamp may move.
  const Case cases[] = {
      {"a read", [&] { QueryBytes(user.Get(), u"v"); }, false, false},
      {"the user's own write", [&] { SetValue(user.Get(), u"v", REG_DWORD, DwordBytes(1)); }, true, false},
      {"the same value written again", [&] { SetValue(user.Get(), u"v", REG_DWORD, DwordBytes(1)); }, true, false},
      {"a write of the machine", [&] { SetValue(machine.Get(), u"v", REG_DWORD, DwordBytes(2)); }, false, true},
      {"another thread's write",
       [&] {
         // Joined inside the action, so the other connection's write is complete before the stamps
         // are read. The CreateKey here only opens the key that exists.
         std::thread([] {
           ScopedKey key;
           ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Stamped", key), ERROR_SUCCESS);
           ASSERT_EQ(SetValue(key.Get(), u"w", REG_DWORD, DwordBytes(3)), ERROR_SUCCESS);
         }).join();
       },
       true, false},
      {"a deleted value", [&] { RegDeleteValueW(user.Get(), u"v"); }, true, false},
      {"a deleted key", [&] { RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Stamped\\Gone"); }, false, false},
  };
  for (const Case& c : cases) {
    c.change();
    RegistryChangeStamp nowUser = stampOf(HKEY_CURRENT_USER), nowMachine = stampOf(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(nowUser != hkcu, c.movesUser) << c.what;
    EXPECT_EQ(nowMachine != hklm, c.movesMachine) << c.what;
    // The new stamps become the base for the next case, so each is measured by its own effect and
    // not by the sum of those before it.
    hkcu = nowUser;
    hklm = nowMachine;
  }

  // Another thread's connection has stamps of its own.
  RegistryChangeStamp other;
  std::thread([&] { other = stampOf(HKEY_CURRENT_USER); }).join();
  // Nothing was written between the two reads, yet they differ. A stamp can therefore be compared
  // only with one taken on the same thread, and must not be passed between threads as a version
  // number.
  EXPECT_NE(other, stampOf(HKEY_CURRENT_USER));

  RegistryChangeStamp stamp;
  // An ordinary key handle is refused even though its key lies in a database that has a stamp, and
  // so are HKEY_USERS and null. A missing output pointer is reported separately, as a wrong
  // parameter.
  EXPECT_EQ(RegistryGetChangeStamp(HKEY_USERS, &stamp), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegistryGetChangeStamp(user.Get(), &stamp), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegistryGetChangeStamp(nullptr, &stamp), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegistryGetChangeStamp(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
}
