// Tests of the group membership check: list splitting, resolution of group names (not users),
// the machine-wide SID cache, and that a cache the user can write grants nothing.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "DataCache.h"
#include "GroupMembership.h"
#include "TempRoot.h"
#include "tlmwin/memory.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace {

ByteBuffer Sid(const char16_t* text) {
  PSID sid = nullptr;
  EXPECT_TRUE(ConvertStringSidToSidW(text, &sid));
  ByteBuffer out;
  out.setWithLpbyte(static_cast<unsigned char*>(sid), GetLengthSid(sid));
  LocalFree(sid);
  return out;
}

// A cache value in the layout the check reads: counted name, 32-bit length, SID.
ByteBuffer CacheValue(CXString const& storedName, ByteBuffer const& sid) {
  ByteBuffer value = ByteBuffer::createCountedStringFormatFromString(storedName);
  LONG size = static_cast<LONG>(sid.size());
  value.appendLpbyte(reinterpret_cast<unsigned char const*>(&size), sizeof size);
  value.appendLpbyte(sid.data(), static_cast<DWORD>(sid.size()));
  return value;
}

CXString CurrentUser() {
  WCHAR name[UNLEN + 1];
  DWORD size = UNLEN + 1;
  GetUserNameW(name, &size);
  return CXString(name);
}

TEST(GroupMembershipTest, ListIsSplitTrimmedAndUpperCased) {
  GroupMembership groups;
  EXPECT_EQ(groups.SetGroupList(CXString(u"Sales; ;Print Admins")), 3);  // the blank one stays, never resolves
  EXPECT_EQ(groups.SetGroupList(CXString(u",,a;;b,")), 2);
  EXPECT_EQ(groups.SetGroupList(CXString(u"")), 0);
  EXPECT_EQ(groups.IsUserInGroup(), 0);
}

TEST(GroupMembershipTest, MembershipOfTheThreadsToken) {
  tlm::testing::TempRoot root;
  const struct {
    CXString list;
    std::int32_t expected;
  } cases[] = {
      {CXString(u"Everyone"), 1},
      {CXString(u"nogroup"), 0},
      {CXString(u"nogroup; ;users, Everyone"), 1},
      {CurrentUser(), 0},  // a user account is no group
      {CXString(u"no-such-group-here"), 0},
  };
  for (const auto& c : cases) {
    GroupMembership groups;
    groups.SetGroupList(c.list);
    EXPECT_EQ(groups.IsUserInGroup(), c.expected) << tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(c.list));
    EXPECT_EQ(groups.IsUserInGroup(), c.expected);  // resolved once, same answer
  }
  ByteBuffer sid;
  GroupMembership groups;
  EXPECT_FALSE(groups.LookupGroupSidFromName(CXString(u""), sid, false));
  EXPECT_FALSE(groups.LookupGroupSidFromName(CurrentUser(), sid, false));
  EXPECT_TRUE(sid.empty());
  EXPECT_TRUE(groups.LookupGroupSidFromName(CXString(u"EVERYONE"), sid, true));
  EXPECT_EQ(sid, Sid(u"S-1-1-0"));
}

// The test runs on the thread's effective token: while the thread acts for another user, that
// user's groups count. "nobody" is in "nogroup" on Debian; the user running the tests is not.
TEST(GroupMembershipTest, TheImpersonatedUsersGroupsCount) {
  passwd const* nobody = getpwnam("nobody");
  group const* nogroup = getgrnam("nogroup");
  if (!nobody || !nogroup || nobody->pw_gid != nogroup->gr_gid) GTEST_SKIP() << "no nobody in nogroup here";
  if (getegid() == nogroup->gr_gid) GTEST_SKIP() << "the tests run in nogroup";
  tlm::testing::TempRoot root;
  GroupMembership groups;
  groups.SetGroupList(CXString(u"nogroup"));
  EXPECT_EQ(groups.IsUserInGroup(), 0);
  std::u16string sid = u"S-1-22-1-" + tlm::platform::Utf8ToUtf16(std::to_string(nobody->pw_uid));
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(sid));
  EXPECT_EQ(groups.IsUserInGroup(), 1);  // the SID resolved before is tested against the new token
  tlm::platform::ClearThreadActingUser();
  EXPECT_EQ(groups.IsUserInGroup(), 0);
}

TEST(GroupMembershipTest, CacheIsMachineWideAndExactInCase) {
  tlm::testing::TempRoot root;
  ByteBuffer everyone = Sid(u"S-1-1-0");
  // What the user writes in the own hive changes nothing.
  DataCache(HKEY_CURRENT_USER, CXString(u"Groups"), GroupMembership::kCacheSeed, true)
      .SetCachedValue(u"NOGROUP", CacheValue(CXString(u"NOGROUP"), everyone), false);
  GroupMembership groups;
  groups.SetGroupList(CXString(u"nogroup"));
  EXPECT_EQ(groups.IsUserInGroup(), 0);

  DataCache machine(HKEY_LOCAL_MACHINE, CXString(u"Groups"), GroupMembership::kCacheSeed, true);
  // A value stored under the name in other letter case does not count.
  machine.SetCachedValue(u"NOGROUP", CacheValue(CXString(u"nogroup"), everyone), false);
  ByteBuffer sid;
  GroupMembership lookup;
  EXPECT_TRUE(lookup.LookupGroupSidFromName(CXString(u"NOGROUP"), sid, false));
  EXPECT_NE(sid, everyone);  // from the account lookup
  // The administrators' cache is used as it stands.
  machine.SetCachedValue(u"NOGROUP", CacheValue(CXString(u"NOGROUP"), everyone), false);
  EXPECT_TRUE(lookup.LookupGroupSidFromName(CXString(u"NOGROUP"), sid, false));
  EXPECT_EQ(sid, everyone);
  // A damaged value falls back to the lookup.
  ByteBuffer damaged = CacheValue(CXString(u"NOGROUP"), everyone);
  damaged.resize(damaged.size() - 3);
  machine.SetCachedValue(u"NOGROUP", damaged, false);
  EXPECT_TRUE(lookup.LookupGroupSidFromName(CXString(u"NOGROUP"), sid, true));
  EXPECT_NE(sid, everyone);
  // And the lookup wrote the right SID back.
  ByteBuffer again;
  EXPECT_TRUE(lookup.LookupGroupSidFromName(CXString(u"NOGROUP"), again, false));
  EXPECT_EQ(again, sid);
}

}  // namespace

// Only administrators write the machine's cache: a standard user who tries to plant a SID there
// for a group changes nothing, and gains no membership from it.
TEST(GroupMembershipTest, AStandardUserCannotForgeTheMachinesCache) {
  tlm::testing::TempRoot root;
  passwd const* nobody = getpwnam("nobody");
  std::u16string sid = u"S-1-22-1-" + tlm::platform::Utf8ToUtf16(std::to_string(nobody ? nobody->pw_uid : 65534));
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(sid));
  try {
    DataCache(HKEY_LOCAL_MACHINE, CXString(u"Groups"), GroupMembership::kCacheSeed, true)
        .SetCachedValue(u"PRINT OPERATORS X", CacheValue(CXString(u"PRINT OPERATORS X"), Sid(u"S-1-1-0")), false);
  } catch (...) {
    // refused: the cache is the administrators'
  }
  GroupMembership groups;
  groups.SetGroupList(CXString(u"Print Operators X"));
  EXPECT_EQ(groups.IsUserInGroup(), 0);
  tlm::platform::ClearThreadActingUser();
  EXPECT_EQ(groups.IsUserInGroup(), 0);
  ByteBuffer found;
  EXPECT_FALSE(GroupMembership().LookupGroupSidFromName(CXString(u"PRINT OPERATORS X"), found, false));
}
