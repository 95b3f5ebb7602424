// Tokens: the process's own token, tokens made for other users (uid 65534 'nobody'), membership,
// impersonation with HKEY_CURRENT_USER and user names following it, privileges and duplication.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "SidText.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/identity.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;
using tlm::testing::SidBytes;
using tlm::testing::SidText;

const std::string kNobody = "S-1-22-1-65534";

// A token handle closed at the end of the scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE* Out() { return &h_; }
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_ = nullptr;
};

// A class of token information read with the size protocol.
std::vector<BYTE> Info(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  EXPECT_FALSE(GetTokenInformation(token, kind, nullptr, 0, &size));
  std::vector<BYTE> out(size);
  if (!size || !GetTokenInformation(token, kind, out.data(), size, &size)) return {};
  return out;
}

std::vector<std::string> GroupsOf(HANDLE token) {
  std::vector<BYTE> info = Info(token, TokenGroups);
  std::vector<std::string> out;
  auto* groups = reinterpret_cast<TOKEN_GROUPS*>(info.data());
  for (DWORD i = 0; info.size() && i < groups->GroupCount; ++i) out.push_back(SidText(groups->Groups[i].Sid));
  return out;
}

std::string UserOf(HANDLE token) {
  std::vector<BYTE> info = Info(token, TokenUser);
  return info.empty() ? "" : SidText(reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid);
}

DWORD DwordOf(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD value = 0xDEAD, size = 0;
  EXPECT_TRUE(GetTokenInformation(token, kind, &value, sizeof value, &size)) << kind;
  return value;
}

std::string IntegrityOf(HANDLE token) {
  std::vector<BYTE> info = Info(token, TokenIntegrityLevel);
  return info.empty() ? "" : SidText(reinterpret_cast<TOKEN_MANDATORY_LABEL*>(info.data())->Label.Sid);
}

bool Member(HANDLE token, const std::string& sid) {
  std::vector<BYTE> bytes = SidBytes(sid);
  BOOL member = FALSE;
  EXPECT_TRUE(CheckTokenMembership(token, bytes.data(), &member)) << sid << " " << GetLastError();
  return member;
}

std::string UserName() {
  WCHAR name[UNLEN + 1];
  DWORD size = UNLEN + 1;
  return GetUserNameW(name, &size) ? Utf16ToUtf8(name) : "<fail>";
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class Tokens : public ::testing::Test {
 protected:
  void SetUp() override {
    tlm::platform::HostProfile::Set("system", "computer_name", "TESTPC");
    tlm::platform::HostProfile::Set("session", "id", "3");
  }
  void TearDown() override { RevertToSelf(); }
  tlm::testing::TempRoot root_;
};

TEST_F(Tokens, ProcessTokenDescribesTheProcessUser) {
  Handle token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out()));
  std::string me = "S-1-22-1-" + std::to_string(geteuid());
  EXPECT_EQ(UserOf(token.Get()), me);
  std::vector<std::string> groups = GroupsOf(token.Get());
  for (const char* g : {"S-1-1-0", "S-1-5-32-545", "S-1-5-11", "S-1-5-4"}) EXPECT_TRUE(Has(groups, g)) << g;
  EXPECT_TRUE(Has(groups, "S-1-22-2-" + std::to_string(getegid())));
  std::vector<BYTE> primary = Info(token.Get(), TokenPrimaryGroup);
  ASSERT_FALSE(primary.empty());
  EXPECT_EQ(SidText(reinterpret_cast<TOKEN_PRIMARY_GROUP*>(primary.data())->PrimaryGroup),
            "S-1-22-2-" + std::to_string(getegid()));
  EXPECT_EQ(DwordOf(token.Get(), TokenType), static_cast<DWORD>(TokenPrimary));
  EXPECT_EQ(DwordOf(token.Get(), TokenSessionId), 3u);
  bool root = geteuid() == 0;
  EXPECT_EQ(Has(groups, "S-1-5-32-544"), root);
  EXPECT_EQ(DwordOf(token.Get(), TokenElevation), root ? 1u : 0u);
  EXPECT_EQ(IntegrityOf(token.Get()), root ? "S-1-16-12288" : "S-1-16-8192");

  // Fixed-size classes answer ERROR_BAD_LENGTH, a primary token has no impersonation level.
  DWORD value = 0, size = 0;
  EXPECT_FALSE(GetTokenInformation(token.Get(), TokenType, &value, 2, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(GetTokenInformation(token.Get(), TokenImpersonationLevel, &value, 4, &size));
  EXPECT_FALSE(GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  Handle adjustOnly;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, adjustOnly.Out()));
  EXPECT_FALSE(GetTokenInformation(adjustOnly.Get(), TokenUser, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Tokens, TokensForOtherUsersCarryTheirGroupsAndRank) {
  struct Case {
    std::string sid;
    std::string adminGroups;  // the profile's administrators_group
    bool admin;
    const char* integrity;
  } cases[] = {
      {kNobody, "sudo,wheel", false, "S-1-16-8192"},
      {kNobody, "wheel; nogroup", true, "S-1-16-12288"},
      {"S-1-22-1-0", "sudo,wheel", true, "S-1-16-12288"},
      {"S-1-5-18", "sudo,wheel", true, "S-1-16-16384"},
      {"S-1-5-21-1-2-3-1001", "sudo,wheel", false, "S-1-16-8192"},
  };
  for (const auto& c : cases) {
    tlm::platform::HostProfile::Set("security", "administrators_group", c.adminGroups);
    Handle token(tlm::platform::MakeTokenHandle(Utf8ToUtf16(c.sid)));
    ASSERT_TRUE(token.Get()) << c.sid;
    EXPECT_EQ(UserOf(token.Get()), c.sid);
    EXPECT_EQ(DwordOf(token.Get(), TokenType), static_cast<DWORD>(TokenImpersonation));
    EXPECT_EQ(DwordOf(token.Get(), TokenImpersonationLevel), static_cast<DWORD>(SecurityImpersonation));
    EXPECT_EQ(Member(token.Get(), "S-1-5-32-544"), c.admin) << c.sid << " " << c.adminGroups;
    EXPECT_TRUE(Member(token.Get(), "S-1-1-0"));
    EXPECT_TRUE(Member(token.Get(), c.sid));
    EXPECT_FALSE(Member(token.Get(), "S-1-16-8192"));  // the label is no group to be a member of
    EXPECT_EQ(IntegrityOf(token.Get()), c.integrity) << c.sid;
  }
  Handle nobody(tlm::platform::MakeTokenHandle(Utf8ToUtf16(kNobody)));
  if (passwd* pw = getpwuid(65534)) {
    EXPECT_TRUE(Member(nobody.Get(), "S-1-22-2-" + std::to_string(pw->pw_gid)));
  }
  EXPECT_EQ(tlm::platform::MakeTokenHandle(u"S-1-5-x"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
}

TEST_F(Tokens, MembershipTestsNeedAnImpersonationToken) {
  Handle primary, copy;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, primary.Out()));
  std::vector<BYTE> users = SidBytes("S-1-5-32-545");
  BOOL member = TRUE;
  EXPECT_FALSE(CheckTokenMembership(primary.Get(), users.data(), &member));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));
  ASSERT_TRUE(DuplicateToken(primary.Get(), SecurityIdentification, copy.Out()));
  EXPECT_TRUE(Member(copy.Get(), "S-1-5-32-545"));
  EXPECT_TRUE(Member(nullptr, "S-1-5-32-545"));
  EXPECT_EQ(DwordOf(copy.Get(), TokenImpersonationLevel), static_cast<DWORD>(SecurityIdentification));
  Handle tooHigh;
  EXPECT_FALSE(DuplicateTokenEx(copy.Get(), 0, nullptr, SecurityDelegation, TokenImpersonation, tooHigh.Out()));
}

TEST_F(Tokens, ImpersonationMovesCurrentUserNameAndMembership) {
  std::string ownName = UserName();
  ASSERT_EQ(ownName, getpwuid(geteuid())->pw_name);
  Handle thread;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, thread.Out()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));

  Handle nobody(tlm::platform::MakeTokenHandle(Utf8ToUtf16(kNobody)));
  ASSERT_TRUE(ImpersonateLoggedOnUser(nobody.Get()));
  EXPECT_EQ(Utf16ToUtf8(tlm::platform::CurrentUserSid()), kNobody);
  if (passwd* pw = getpwuid(65534)) {
    EXPECT_EQ(UserName(), pw->pw_name);
  }
  WCHAR sam[64];
  ULONG samSize = 64;
  ASSERT_TRUE(GetUserNameExW(NameSamCompatible, sam, &samSize));
  EXPECT_EQ(Utf16ToUtf8(sam), "TESTPC\\" + UserName());
  EXPECT_EQ(samSize, UserName().size() + 7);
  EXPECT_EQ(IsUserAnAdmin(), FALSE);
  EXPECT_FALSE(Member(nullptr, "S-1-5-32-544"));

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\S2Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, thread.Out()));
  EXPECT_EQ(UserOf(thread.Get()), kNobody);

  // Impersonation belongs to the thread that made it.
  std::thread([&] {
    EXPECT_EQ(UserName(), ownName);
    EXPECT_FALSE(tlm::platform::ThreadActingUserSid().has_value());
  }).join();

  ASSERT_TRUE(RevertToSelf());
  EXPECT_EQ(UserName(), ownName);
  EXPECT_EQ(IsUserAnAdmin(), geteuid() == 0 ? TRUE : FALSE);
  std::u16string where = Utf8ToUtf16(kNobody) + u"\\Software\\S2Probe";
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, where.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\S2Probe", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Tokens, ThreadTokensAreSetAndTakenOff) {
  Handle primary, self;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, primary.Out()));
  EXPECT_FALSE(SetThreadToken(nullptr, primary.Get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_TOKEN_TYPE));

  Handle nobody(tlm::platform::MakeTokenHandle(Utf8ToUtf16(kNobody)));
  ASSERT_TRUE(SetThreadToken(nullptr, nobody.Get()));
  EXPECT_EQ(Utf16ToUtf8(tlm::platform::CurrentUserSid()), kNobody);
  ASSERT_TRUE(SetThreadToken(nullptr, nullptr));
  EXPECT_FALSE(tlm::platform::ThreadActingUserSid().has_value());

  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_DUPLICATE, FALSE, self.Out()));
  EXPECT_EQ(UserOf(self.Get()), "S-1-22-1-" + std::to_string(geteuid()));
  // A handle duplicated with the same access reaches the same token; another access is checked.
  HANDLE same = nullptr, queryOnly = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), self.Get(), GetCurrentProcess(), &same, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), self.Get(), GetCurrentProcess(), &queryOnly, TOKEN_QUERY, FALSE, 0));
  Handle sameOwner(same), queryOwner(queryOnly);
  EXPECT_EQ(UserOf(same), UserOf(self.Get()));
  Handle again;
  EXPECT_FALSE(DuplicateToken(queryOnly, SecurityImpersonation, again.Out()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  RevertToSelf();
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, again.Out()));
}

TEST_F(Tokens, PrivilegesAreLookedUpAdjustedAndRestored) {
  struct Name {
    const char16_t* name;
    DWORD luid;
  } names[] = {{u"SeTcbPrivilege", 7}, {u"SeDebugPrivilege", 20}, {u"sechangenotifyprivilege", 23},
               {u"SeShutdownPrivilege", 19}, {u"SeNoSuchPrivilege", 0}};
  for (const auto& n : names) {
    LUID luid{};
    BOOL found = LookupPrivilegeValueW(nullptr, n.name, &luid);
    EXPECT_EQ(found != FALSE, n.luid != 0) << Utf16ToUtf8(n.name);
    if (found) {
      EXPECT_EQ(luid.LowPart, n.luid);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    }
  }

  auto stateOf = [](HANDLE token, DWORD luid) -> long {
    std::vector<BYTE> info = Info(token, TokenPrivileges);
    auto* list = reinterpret_cast<TOKEN_PRIVILEGES*>(info.data());
    for (DWORD i = 0; i < list->PrivilegeCount; ++i)
      if (list->Privileges[i].Luid.LowPart == luid) return list->Privileges[i].Attributes;
    return -1;
  };
  struct Case {
    std::string sid;
    DWORD luid;
    DWORD answer;  // the last error of a successful call
  } cases[] = {{"S-1-22-1-0", 20, ERROR_SUCCESS},
               {"S-1-22-1-0", 7, ERROR_NOT_ALL_ASSIGNED},
               {"S-1-5-18", 7, ERROR_SUCCESS},
               {kNobody, 20, ERROR_NOT_ALL_ASSIGNED},
               {kNobody, 19, ERROR_SUCCESS}};
  for (const auto& c : cases) {
    Handle token(tlm::platform::MakeTokenHandle(Utf8ToUtf16(c.sid)));
    long before = stateOf(token.Get(), c.luid);
    TOKEN_PRIVILEGES wanted{1, {{{c.luid, 0}, SE_PRIVILEGE_ENABLED}}}, previous{}, tooSmall{};
    DWORD length = 0;
    if (c.answer == ERROR_SUCCESS && !(before & SE_PRIVILEGE_ENABLED)) {
      EXPECT_FALSE(AdjustTokenPrivileges(token.Get(), FALSE, &wanted, 2, &tooSmall, &length));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      EXPECT_EQ(stateOf(token.Get(), c.luid), before);  // nothing changed
    }
    ASSERT_TRUE(AdjustTokenPrivileges(token.Get(), FALSE, &wanted, sizeof previous, &previous, &length)) << c.sid;
    EXPECT_EQ(GetLastError(), c.answer) << c.sid << " " << c.luid;
    if (c.answer != ERROR_SUCCESS) {
      EXPECT_EQ(previous.PrivilegeCount, 0u);
      continue;
    }
    EXPECT_TRUE(stateOf(token.Get(), c.luid) & SE_PRIVILEGE_ENABLED);
    if (before & SE_PRIVILEGE_ENABLED) continue;
    ASSERT_EQ(previous.PrivilegeCount, 1u);
    ASSERT_TRUE(AdjustTokenPrivileges(token.Get(), FALSE, &previous, 0, nullptr, nullptr));
    EXPECT_EQ(stateOf(token.Get(), c.luid), before);
  }
}

TEST_F(Tokens, AnotherProcessTokenComesFromProc) {
  HANDLE parent = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(getppid()));
  ASSERT_TRUE(parent);
  Handle token;
  ASSERT_TRUE(OpenProcessToken(parent, TOKEN_QUERY, token.Out()));
  struct stat st {};
  ASSERT_EQ(stat(("/proc/" + std::to_string(getppid())).c_str(), &st), 0);
  EXPECT_EQ(UserOf(token.Get()), "S-1-22-1-" + std::to_string(st.st_uid));
  CloseHandle(parent);
}

}  // namespace

namespace {
LUID LogonSessionOf(HANDLE token) {
  TOKEN_STATISTICS statistics{};
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(token, TokenStatistics, &statistics, sizeof statistics, &size));
  EXPECT_EQ(size, sizeof statistics);
  return statistics.AuthenticationId;
}
bool Same(LUID a, LUID b) { return a.LowPart == b.LowPart && a.HighPart == b.HighPart; }
}  // namespace

TEST_F(Tokens, StatisticsNameOneLogonSessionPerUserAndHostSession) {
  Handle first, second;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, first.Out()));
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, second.Out()));
  LUID own = LogonSessionOf(first.Get());
  EXPECT_TRUE(own.LowPart != 0 || own.HighPart != 0);
  EXPECT_TRUE(Same(own, LogonSessionOf(second.Get())));
  Handle nobody(tlm::platform::MakeTokenHandle(Utf8ToUtf16(kNobody)));
  EXPECT_FALSE(Same(own, LogonSessionOf(nobody.Get())));
  tlm::platform::HostProfile::Set("session", "id", "4");
  EXPECT_FALSE(Same(own, LogonSessionOf(first.Get())));
}
