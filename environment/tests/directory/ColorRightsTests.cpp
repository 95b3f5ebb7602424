// Tests of the directory check of colour-printing rights against a real slapd on the loopback:
// direct and nested membership, literal group names, the sealed per-session record, the decision
// without network, and the edge cases of the group list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../platform/ldap/tests/SlapdServer.h"
#include "AdsColorAuthorizationRecord.h"
#include "CActiveDirectoryGroup.h"
#include "RegistryKey.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/memory.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

using tlm::platform::HostProfile;
using tlm::platform::Utf16ToUtf8;

namespace {

std::string Base64(const std::vector<BYTE>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

std::vector<BYTE> SidBytes(const char16_t* text) {
  PSID sid = nullptr;
  EXPECT_TRUE(ConvertStringSidToSidW(text, &sid));
  std::vector<BYTE> out(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
  LocalFree(sid);
  return out;
}

std::string UserName() {
  WCHAR name[UNLEN + 1];
  DWORD size = UNLEN + 1;
  GetUserNameW(name, &size);
  return Utf16ToUtf8(name);
}

std::string Group(const std::string& cn, const char16_t* sid) {
  return "dn: cn=" + cn + ",dc=example,dc=test\nobjectClass: group\ncn: " + cn + "\nsAMAccountName: " + cn +
         "\ndistinguishedName: cn=" + cn + ",dc=example,dc=test\nobjectSid:: " + Base64(SidBytes(sid)) + "\n\n";
}

// The logged-on user: directly in Sales, through Outer's nesting in Team, and in "Print*".
std::string Fixture() {
  std::string user = UserName();
  std::string ldif = Group("Sales", u"S-1-5-21-7-7-7-1101") + Group("Team", u"S-1-5-21-7-7-7-1102") +
                     Group("Outer", u"S-1-5-21-7-7-7-1103") + Group("Print*", u"S-1-5-21-7-7-7-1104") +
                     Group("Other", u"S-1-5-21-7-7-7-1105");
  ldif += "dn: cn=" + user + ",dc=example,dc=test\nobjectClass: user\ncn: " + user + "\nsAMAccountName: " + user +
          "\ndistinguishedName: cn=" + user + ",dc=example,dc=test\nmemberOf: cn=Sales,dc=example,dc=test\n"
          "memberOf: cn=Team,dc=example,dc=test\n";
  for (const char16_t* sid : {u"S-1-5-21-7-7-7-1101", u"S-1-5-21-7-7-7-1102", u"S-1-5-21-7-7-7-1103",
                              u"S-1-5-21-7-7-7-1104"})
    ldif += "tokenGroups:: " + Base64(SidBytes(sid)) + "\n";
  return ldif + "\n";
}

class ColorRightsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (tlm::testing::SlapdServer::Available()) server_ = new tlm::testing::SlapdServer(Fixture());
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "slapd is not installed";
    Reachable(true);
  }
  void Reachable(bool yes) {
    HostProfile::Set("directory", "server", yes ? server_->Uri() : "ldap://127.0.0.1:1");
    HostProfile::Set("directory", "network_alive", "on");
  }
  // The signature and user of a list, as the check computes them.
  static std::u16string Signature(const char16_t* list) {
    CActiveDirectoryGroup group(nullptr);
    group.SetGroupList(list);
    return group.GetPtrToListSignature();
  }
  static std::u16string User() { return tlm::platform::Utf8ToUtf16(UserName()); }

  tlm::testing::TempRoot root_;
  static tlm::testing::SlapdServer* server_;
};

tlm::testing::SlapdServer* ColorRightsTest::server_ = nullptr;

TEST_F(ColorRightsTest, DirectoryAnswersDirectAndNestedMembership) {
  const struct {
    const char16_t* list;
    ADG_RESULT expected;
    std::u16string matched;
  } cases[] = {
      {u"EXAMPLE\\sales", ADG_MEMBER, u"sales"},                    // direct, domain prefix dropped, no case
      {u"  Nobody ;; outer ", ADG_MEMBER, u"cn=Outer,dc=example,dc=test"},  // nested through tokenGroups
      {u"Other", ADG_NOT_MEMBER, u""},
      {u"Sa*", ADG_NOT_MEMBER, u""},                  // "*" is no wildcard
      {u"x)(objectClass=*", ADG_NOT_MEMBER, u""},     // ")" cannot open the filter
      {u"Print*", ADG_MEMBER, u"cn=Print*,dc=example,dc=test"},  // the group of that very name
  };
  for (const auto& c : cases) {
    CActiveDirectoryServer server;
    CActiveDirectoryGroup group(&server);
    ASSERT_EQ(group.SetGroupList(c.list), 1);
    EXPECT_EQ(group.IsLoggedInUserMember(true), c.expected) << Utf16ToUtf8(c.list);
    EXPECT_EQ(std::u16string(group.GetPtrToMatchedGroup() ? group.GetPtrToMatchedGroup() : u""), c.matched);
    ASSERT_NE(group.GetPtrToUserDistinguishedName(), nullptr);
    // The same user query through ldapsearch names the same user.
    auto dns = server_->SearchDns("(&(objectClass=user)(sAMAccountName=" + UserName() + "))");
    ASSERT_EQ(dns.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(group.GetPtrToUserDistinguishedName()), dns[0]);
  }
  // The escaped group filters select what ldapsearch selects with the same filter: only the literal names.
  EXPECT_EQ(server_->SearchDns("(&(objectClass=group)(|(sAMAccountName=Sa\\2a)))").size(), 0u);
  EXPECT_EQ(server_->SearchDns("(&(objectClass=group)(|(sAMAccountName=Sa*)))").size(), 1u);  // unescaped: a wildcard
  EXPECT_EQ(server_->SearchDns("(&(objectClass=group)(|(sAMAccountName=Print\\2a)))"),
            std::vector<std::string>{"cn=Print*,dc=example,dc=test"});
  EXPECT_EQ(Utf16ToUtf8(CActiveDirectoryGroup::EscapeFilterValue(u"a*(b)\\c")), "a\\2a\\28b\\29\\5cc");
}

TEST_F(ColorRightsTest, DecisionUsesTheSessionRecordAndGrandfathersWithoutNetwork) {
  // First check: asked from the directory, recorded for this session.
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_COLOR_AUTHORIZED);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Other"), TCA_COLOR_NOT_AUTHORIZED);
  // With the directory gone, this session's records answer.
  Reachable(false);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_COLOR_AUTHORIZED);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Other"), TCA_COLOR_NOT_AUTHORIZED);

  // Records of an earlier logon session: the member keeps colour while the directory is away.
  const struct {
    const char16_t* list;
    std::u16string group;
    TCA_RESULT offline;
    TCA_RESULT online;
  } cases[] = {
      {u"Sales", u"sales", TCA_COLOR_AUTHORIZED, TCA_COLOR_AUTHORIZED},
      {u"Other", u"", TCA_COLOR_NOT_AUTHORIZED, TCA_COLOR_NOT_AUTHORIZED},
      {u"Team", u"team", TCA_COLOR_AUTHORIZED, TCA_COLOR_AUTHORIZED},
      {u"Outer", u"", TCA_COLOR_NOT_AUTHORIZED, TCA_COLOR_AUTHORIZED},  // logged on again: asked anew
  };
  for (const auto& c : cases) {
    AdsColorAuthorizationRecord earlier;
    earlier.session = AdsColorAuthorizationRecord::CurrentLogonSession() ^ 0x80000000u;
    earlier.timeStamp = 1700000000u;
    earlier.group = c.group;
    earlier.hasHresult = true;
    ASSERT_TRUE(earlier.Write(Signature(c.list), User()));
    Reachable(false);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(c.list), c.offline) << Utf16ToUtf8(c.list);
    ASSERT_TRUE(earlier.Write(Signature(c.list), User()));
    Reachable(true);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(c.list), c.online) << Utf16ToUtf8(c.list);
  }
  // No record at all and no directory: refused.
  Reachable(false);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Print*"), TCA_COLOR_NOT_AUTHORIZED);
  // A failed query leaves no answer behind: once the directory is back it is asked.
  Reachable(true);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Print*"), TCA_COLOR_AUTHORIZED);
  // Network reported down: no query at all.
  HostProfile::Set("directory", "network_alive", "off");
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Team;Nobody"), TCA_COLOR_NOT_AUTHORIZED);
}

TEST_F(ColorRightsTest, RecordsTheUserCanWriteGrantNothing) {
  std::u16string signature = Signature(u"Sales");
  AdsColorAuthorizationRecord forged;
  forged.session = AdsColorAuthorizationRecord::CurrentLogonSession();
  forged.timeStamp = 1700000000u;
  forged.group = u"sales";
  forged.hasHresult = true;
  // A plain text record, even with a correct check value, is not a record of this check.
  {
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key = RegistryKey::CreateRegistryKey(user, CXString(AdsColorAuthorizationRecord::kKeyPath),
                                                     KEY_ALL_ACCESS, false);
    key.SetStringValue(signature.c_str(), CXString(forged.Format(signature, User()).c_str()));
  }
  Reachable(false);
  CActiveDirectoryServer server;
  CActiveDirectoryGroup group(&server);
  group.SetGroupList(u"Sales");
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NO_VALID_CACHE);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_COLOR_NOT_AUTHORIZED);

  // A sealed record changed by one byte is deleted and counts as absent.
  ASSERT_TRUE(forged.Write(signature, User()));
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_MEMBER);
  {
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key = RegistryKey::CreateRegistryKey(user, CXString(AdsColorAuthorizationRecord::kKeyPath),
                                                     KEY_ALL_ACCESS, false);
    ByteBuffer sealed = key.GetBytesValue(signature.c_str(), ByteBuffer());
    ASSERT_GT(sealed.size(), 20u);
    sealed[sealed.size() - 1] ^= 1;
    key.SetBytesValue(signature.c_str(), sealed);
  }
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NO_VALID_CACHE);
  RegistryKey user(HKEY_CURRENT_USER, false);
  auto key = RegistryKey::OpenRegistryKey(user, CXString(AdsColorAuthorizationRecord::kKeyPath), KEY_READ);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->DoesValueExist(signature.c_str()));

  // A record whose text names another group than its check value covers fails its check.
  std::u16string text = forged.Format(signature, User());
  text.replace(text.find(u"sales"), 5, u"other");
  EXPECT_FALSE(AdsColorAuthorizationRecord::Parse(text, signature, User()));
  EXPECT_TRUE(AdsColorAuthorizationRecord::Parse(forged.Format(signature, User()), signature, User()));
  EXPECT_FALSE(AdsColorAuthorizationRecord::Parse(forged.Format(signature, User()), signature, u"someone"));
}

TEST_F(ColorRightsTest, GroupListEdgesAndSpooler) {
  CActiveDirectoryServer server;
  CActiveDirectoryGroup group(&server);
  EXPECT_EQ(group.SetGroupList(nullptr), 0);
  EXPECT_EQ(group.SetGroupList(u""), 1);
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NOT_MEMBER);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u""), TCA_COLOR_NOT_AUTHORIZED);

  std::u16string many;
  for (int i = 0; i < 300; ++i) many += u"g" + tlm::platform::Utf8ToUtf16(std::to_string(i)) + u",";
  EXPECT_EQ(group.SetGroupList(many.c_str()), 0);  // names past the 256th are dropped
  EXPECT_EQ(std::u16string(group.GetPtrToListSignature()).rfind(u"{A-256-", 0), 0u);

  const struct {
    const char16_t* text;
    std::uint32_t hash;
  } hashes[] = {{u"", 0}, {u"a", 0x61}, {u"ab", 0x672}, {u"abcdefghij", 0x0ABAA66Au}};
  for (const auto& h : hashes) EXPECT_EQ(CActiveDirectoryGroup::HashString(h.text), h.hash);
  EXPECT_EQ(CActiveDirectoryGroup::HashString(nullptr), 1u);
  EXPECT_EQ(CActiveDirectoryGroup::HashInt(-12), CActiveDirectoryGroup::HashString(u"-12"));

  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_CHECK_SKIPPED);
  EXPECT_EQ(group.IsUserMember(u"x", true), ADG_SKIPPED_SPOOLER);
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
}

}  // namespace
