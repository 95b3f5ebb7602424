// Account lookups: well-known SIDs, the test's own user and group, root, names in other letter
// case and with domains, and the size protocols.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SidText.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;
using tlm::testing::SidBytes;
using tlm::testing::SidText;

struct Found {
  bool ok = false;
  DWORD error = 0;
  std::string name, domain;
  SID_NAME_USE use = SidTypeUnknown;
};

// A lookup by SID that follows the size protocol: sizes first, then the lookup itself.
Found BySid(const std::string& text) {
  std::vector<BYTE> sid = SidBytes(text);
  Found f;
  DWORD nameSize = 0, domainSize = 0;
  SID_NAME_USE use;
  if (LookupAccountSidW(nullptr, sid.data(), nullptr, &nameSize, nullptr, &domainSize, &use)) return f;
  f.error = GetLastError();
  if (f.error != ERROR_INSUFFICIENT_BUFFER) return f;
  std::u16string name(nameSize, u'?'), domain(domainSize, u'?');
  f.ok = LookupAccountSidW(nullptr, sid.data(), name.data(), &nameSize, domain.data(), &domainSize, &f.use);
  if (!f.ok) return f;
  EXPECT_EQ(name[nameSize], 0);
  f.name = Utf16ToUtf8(name.substr(0, nameSize));
  f.domain = Utf16ToUtf8(domain.substr(0, domainSize));
  return f;
}

struct FoundSid {
  bool ok = false;
  DWORD error = 0;
  std::string sid, domain;
  SID_NAME_USE use = SidTypeUnknown;
};

FoundSid ByName(const std::string& account) {
  std::u16string name = Utf8ToUtf16(account);
  FoundSid f;
  DWORD sidSize = 0, domainSize = 0;
  SID_NAME_USE use;
  if (LookupAccountNameW(nullptr, name.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use)) return f;
  f.error = GetLastError();
  if (f.error != ERROR_INSUFFICIENT_BUFFER) return f;
  EXPECT_GT(sidSize, 0u);
  std::vector<BYTE> sid(sidSize);
  std::u16string domain(domainSize, u'?');
  f.ok = LookupAccountNameW(nullptr, name.c_str(), sid.data(), &sidSize, domain.data(), &domainSize, &f.use);
  if (!f.ok) return f;
  f.sid = SidText(sid.data());
  f.domain = Utf16ToUtf8(domain.substr(0, domainSize));
  return f;
}

class Accounts : public ::testing::Test {
 protected:
  void SetUp() override { tlm::platform::HostProfile::Set("system", "computer_name", "TESTPC"); }
  tlm::testing::TempRoot root_;
};

TEST_F(Accounts, WellKnownSidsHaveTheirWindowsNames) {
  struct Case {
    const char* sid;
    const char* name;
    const char* domain;
    SID_NAME_USE use;
  } cases[] = {
      {"S-1-1-0", "Everyone", "", SidTypeWellKnownGroup},
      {"S-1-5-32-544", "Administrators", "BUILTIN", SidTypeAlias},
      {"S-1-5-32-545", "Users", "BUILTIN", SidTypeAlias},
      {"S-1-5-18", "SYSTEM", "NT AUTHORITY", SidTypeWellKnownGroup},
      {"S-1-5-19", "LOCAL SERVICE", "NT AUTHORITY", SidTypeWellKnownGroup},
      {"S-1-5-20", "NETWORK SERVICE", "NT AUTHORITY", SidTypeWellKnownGroup},
      {"S-1-5-11", "Authenticated Users", "NT AUTHORITY", SidTypeWellKnownGroup},
      {"S-1-5-4", "INTERACTIVE", "NT AUTHORITY", SidTypeWellKnownGroup},
      {"S-1-16-12288", "High Mandatory Level", "Mandatory Label", SidTypeLabel},
      {"S-1-22-1-0", "root", "TESTPC", SidTypeUser},
  };
  for (const auto& c : cases) {
    Found f = BySid(c.sid);
    ASSERT_TRUE(f.ok) << c.sid << " error " << f.error;
    EXPECT_EQ(f.name, c.name) << c.sid;
    EXPECT_EQ(f.domain, c.domain) << c.sid;
    EXPECT_EQ(f.use, c.use) << c.sid;
  }
}

TEST_F(Accounts, OwnUserAndGroupResolveBothWays) {
  passwd* me = getpwuid(geteuid());
  group* mine = getgrgid(getegid());
  ASSERT_TRUE(me && mine);
  std::string userSid = "S-1-22-1-" + std::to_string(me->pw_uid), groupSid = "S-1-22-2-" + std::to_string(mine->gr_gid);

  Found user = BySid(userSid);
  ASSERT_TRUE(user.ok);
  EXPECT_EQ(user.name, me->pw_name);
  EXPECT_EQ(user.use, SidTypeUser);
  Found grp = BySid(groupSid);
  ASSERT_TRUE(grp.ok);
  EXPECT_EQ(grp.name, mine->gr_name);
  EXPECT_EQ(grp.domain, "TESTPC");
  EXPECT_EQ(grp.use, SidTypeGroup);

  FoundSid byName = ByName(me->pw_name);
  ASSERT_TRUE(byName.ok);
  EXPECT_EQ(byName.sid, userSid);
  EXPECT_EQ(byName.domain, "TESTPC");
  // A group whose name no user has resolves to the group.
  for (const char* candidate : {"sudo", "nogroup", "adm", "daemon", "users"}) {
    group* g = getgrnam(candidate);
    if (!g || getpwnam(candidate)) continue;
    FoundSid found = ByName(candidate);
    ASSERT_TRUE(found.ok) << candidate;
    EXPECT_EQ(found.sid, "S-1-22-2-" + std::to_string(g->gr_gid)) << candidate;
    EXPECT_EQ(found.use, SidTypeGroup) << candidate;
    break;
  }
}

TEST_F(Accounts, NamesResolveWithoutCaseAndWithTheirDomains) {
  struct Case {
    const char* name;
    const char* sid;  // empty: not mapped
  } cases[] = {
      {"root", "S-1-22-1-0"},
      {"ROOT", "S-1-22-1-0"},
      {"TESTPC\\root", "S-1-22-1-0"},
      {"testpc\\Root", "S-1-22-1-0"},
      {".\\root", "S-1-22-1-0"},
      {"OTHERPC\\root", ""},
      {"Administrators", "S-1-5-32-544"},
      {"BUILTIN\\administrators", "S-1-5-32-544"},
      {"NT AUTHORITY\\Administrators", ""},
      {"everyone", "S-1-1-0"},
      {"NT AUTHORITY\\SYSTEM", "S-1-5-18"},
      {"no-such-account-s2", ""},
      {"", ""},
      {"TESTPC\\", ""},
  };
  for (const auto& c : cases) {
    FoundSid f = ByName(c.name);
    if (!*c.sid) {
      EXPECT_FALSE(f.ok) << c.name;
      EXPECT_EQ(f.error, static_cast<DWORD>(ERROR_NONE_MAPPED)) << c.name;
      continue;
    }
    ASSERT_TRUE(f.ok) << c.name << " error " << f.error;
    EXPECT_EQ(f.sid, c.sid) << c.name;
  }
}

TEST_F(Accounts, SizeProtocolAndUnknownSids) {
  std::vector<BYTE> sid = SidBytes("S-1-5-32-544");
  // Room for the name but not for the domain: both sizes come back, nothing is written.
  WCHAR name[32] = u"x", domain[4] = u"y";
  DWORD nameSize = 32, domainSize = 4;
  SID_NAME_USE use;
  EXPECT_FALSE(LookupAccountSidW(nullptr, sid.data(), name, &nameSize, domain, &domainSize, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(nameSize, 15u);
  EXPECT_EQ(domainSize, 8u);
  EXPECT_EQ(name[0], u'x');
  domainSize = 8;
  nameSize = 14;  // one short of the terminator
  EXPECT_FALSE(LookupAccountSidW(nullptr, sid.data(), name, &nameSize, domain, &domainSize, &use));

  for (const char* unknown : {"S-1-22-1-4000000001", "S-1-22-2-4000000001", "S-1-5-21-1-2-3-1001", "S-1-22-3-1"}) {
    Found f = BySid(unknown);
    EXPECT_FALSE(f.ok) << unknown;
    EXPECT_EQ(f.error, static_cast<DWORD>(ERROR_NONE_MAPPED)) << unknown;
  }
  std::vector<BYTE> self = SidBytes("S-1-22-1-0");
  nameSize = domainSize = 0;
  EXPECT_FALSE(LookupAccountSidW(u"\\\\ELSEWHERE", self.data(), nullptr, &nameSize, nullptr, &domainSize, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));
  EXPECT_FALSE(LookupAccountSidW(u"\\\\TESTPC", self.data(), nullptr, &nameSize, nullptr, &domainSize, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
