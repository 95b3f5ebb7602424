// Tests of the directory check of colour-printing rights against a real slapd on the loopback:
// direct and nested membership, literal group and account names, the per-session record (which
// denies but never grants), the decision without network, and the edge cases of the group list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../platform/ldap/tests/SlapdServer.h"
#include "AdsColorAuthorizationRecord.h"
#include "CActiveDirectoryGroup.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/identity.h"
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
    unsigned v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                 (i + 2 < bytes.size() ? bytes[i + 2] : 0);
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
  static std::u16string Decimal(std::uint32_t v) { return tlm::platform::Utf8ToUtf16(std::to_string(v)); }
  // The raw record of a list in the user's hive; empty when there is none.
  static std::u16string RecordText(const std::u16string& name, DWORD* type = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, AdsColorAuthorizationRecord::kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
      return {};
    WCHAR text[512] = {};
    DWORD size = sizeof text - sizeof(WCHAR), kind = REG_NONE;
    LSTATUS rc = RegQueryValueExW(key, name.c_str(), nullptr, &kind, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (type) *type = kind;
    return rc == ERROR_SUCCESS ? std::u16string(text) : std::u16string();
  }
  static void WriteRecordValue(const std::u16string& name, DWORD type, const std::u16string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, AdsColorAuthorizationRecord::kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }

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
  // The account name is literal as well: "*" names no user, where unescaped it would name every one.
  EXPECT_EQ(server_->SearchDns("(&(objectClass=user)(sAMAccountName=*))").size(), 1u);
  CActiveDirectoryServer server;
  CActiveDirectoryGroup group(&server);
  ASSERT_EQ(group.SetGroupList(u"Sales"), 1);
  EXPECT_EQ(group.IsUserMember(u"*", false), ADG_NOT_MEMBER);
  EXPECT_EQ(group.GetPtrToUserDistinguishedName(), nullptr);
  EXPECT_EQ(group.IsUserMember(u"*)(sAMAccountName=*", true), ADG_QUERY_FAILED);  // no user to follow
}

TEST_F(ColorRightsTest, OnlyTheDirectoryGrantsAndTheSessionRecordDenies) {
  // First checks: asked from the directory and recorded as the string value of the list.
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_COLOR_AUTHORIZED);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Other"), TCA_COLOR_NOT_AUTHORIZED);
  DWORD type = REG_NONE;
  std::u16string text = RecordText(Signature(u"Sales"), &type);
  EXPECT_EQ(type, DWORD{REG_SZ});
  EXPECT_EQ(text.rfind(u"Ses:", 0), 0u) << Utf16ToUtf8(text);
  EXPECT_NE(text.find(u"; Group:sales; HR:0; Sec:"), std::u16string::npos) << Utf16ToUtf8(text);
  EXPECT_NE(RecordText(Signature(u"Other")).find(u"; Group:; HR:0; Sec:"), std::u16string::npos);

  // With the directory gone a recorded member is refused; the recorded non-member is denied from the record.
  Reachable(false);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_COLOR_NOT_AUTHORIZED);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Other"), TCA_COLOR_NOT_AUTHORIZED);
  // The failed query kept the record's answer and its time.
  EXPECT_NE(RecordText(Signature(u"Sales")).find(u"; Group:sales; HR:0; Sec:"), std::u16string::npos);

  // Records with a valid check value, as anyone who can write the user's hive could make them.
  const struct {
    const char16_t* list;
    bool thisSession;
    std::u16string group;
    bool reachable;
    TCA_RESULT expected;
  } cases[] = {
      {u"Sales", false, u"sales", false, TCA_COLOR_NOT_AUTHORIZED},  // earlier member, no directory
      {u"Other", true, u"other", true, TCA_COLOR_NOT_AUTHORIZED},    // a member only by the record
      {u"Other", false, u"other", false, TCA_COLOR_NOT_AUTHORIZED},
      {u"Outer", false, u"", true, TCA_COLOR_AUTHORIZED},            // logged on again: asked anew
      {u"Team", true, u"", true, TCA_COLOR_NOT_AUTHORIZED},          // this session's non-member: no query
      {u"Team", true, u"team", true, TCA_COLOR_AUTHORIZED},          // confirmed by the directory
  };
  for (const auto& c : cases) {
    AdsColorAuthorizationRecord record;
    record.session = AdsColorAuthorizationRecord::CurrentLogonSession() ^ (c.thisSession ? 0u : 0x80000000u);
    record.timeStamp = 1700000000u;
    record.group = c.group;
    record.hasHresult = true;
    ASSERT_TRUE(record.Write(Signature(c.list), User()));
    Reachable(c.reachable);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(c.list), c.expected)
        << Utf16ToUtf8(c.list) << " " << c.thisSession << " " << Utf16ToUtf8(c.group);
  }

  // No record and no directory: refused; a failed query leaves no answer behind, so once the
  // directory is back it is asked.
  Reachable(false);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Print*"), TCA_COLOR_NOT_AUTHORIZED);
  EXPECT_NE(RecordText(Signature(u"Print*")).find(u"TS:0; Group:; HR:" + Decimal(0x80004005u)), std::u16string::npos);
  Reachable(true);
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Print*"), TCA_COLOR_AUTHORIZED);
  // Network reported down: no query at all, nothing recorded.
  HostProfile::Set("directory", "network_alive", "off");
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Team;Nobody"), TCA_COLOR_NOT_AUTHORIZED);
  EXPECT_TRUE(RecordText(Signature(u"Team;Nobody")).empty());
}

TEST_F(ColorRightsTest, ChangedOrForeignRecordsCountAsAbsent) {
  std::u16string signature = Signature(u"Sales");
  AdsColorAuthorizationRecord record;
  record.session = AdsColorAuthorizationRecord::CurrentLogonSession();
  record.timeStamp = 1700000000u;
  record.group = u"";
  record.hasHresult = true;
  CActiveDirectoryServer server;
  CActiveDirectoryGroup group(&server);
  group.SetGroupList(u"Sales");
  ASSERT_TRUE(record.Write(signature, User()));
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NOT_MEMBER);

  // Editing the Group by hand breaks the check value: the record is deleted.
  std::u16string text = RecordText(signature);
  text.replace(text.find(u"Group:"), 6, u"Group:sales");
  WriteRecordValue(signature, REG_SZ, text);
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NO_VALID_CACHE);
  EXPECT_TRUE(RecordText(signature).empty());

  // Another user's record, a value of another type, an empty text: no record.
  ASSERT_TRUE(record.Write(signature, u"someone else"));
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NO_VALID_CACHE);
  WriteRecordValue(signature, REG_BINARY, record.Format(signature, User()));
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NO_VALID_CACHE);
  WriteRecordValue(signature, REG_SZ, u"");
  EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_NO_VALID_CACHE);

  // Fields are found by their key words; a group text holding a key word is no field.
  record.group = u"cn=HR:1 Sec:2,dc=x";
  std::u16string tricky = record.Format(signature, User());
  auto parsed = AdsColorAuthorizationRecord::Parse(tricky, signature, User());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->group, record.group);
  EXPECT_EQ(parsed->hresult, 0u);
  EXPECT_FALSE(AdsColorAuthorizationRecord::Parse(tricky.substr(0, tricky.find(u"; Sec:")), signature, User()));
  EXPECT_FALSE(AdsColorAuthorizationRecord::Parse(tricky, signature + u"x", User()));
}

// While the thread acts for another user, that user is asked for and recorded in that user's hive.
TEST_F(ColorRightsTest, ImpersonatedUserIsAskedForAndRecordedInOwnHive) {
  const std::u16string nobody = u"S-1-22-1-65534";
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(nobody));
  std::u16string signature = Signature(u"Sales");
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_COLOR_NOT_AUTHORIZED);
  std::u16string asNobody = RecordText(signature);
  tlm::platform::ClearThreadActingUser();
  // The directory has no such user: the query fails and leaves no answer, only its HRESULT.
  EXPECT_NE(asNobody.find(u"; TS:0; Group:; HR:" + Decimal(0x80004005u)), std::u16string::npos)
      << Utf16ToUtf8(asNobody);
  HKEY key = nullptr;
  std::u16string path = nobody + u"\\" + AdsColorAuthorizationRecord::kKeyPath;
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(RecordText(signature).empty());  // nothing in the own hive
  EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Sales"), TCA_COLOR_AUTHORIZED);
}

// A server named by path binds with the given credentials; a refused bind answers -6, a path
// that binds (as the current user) answers the query.
TEST_F(ColorRightsTest, ServerByPathAndCredentials) {
  std::string base = "LDAP://127.0.0.1:" + std::to_string(server_->Port()) + "/dc=example,dc=test";
  std::u16string path = tlm::platform::Utf8ToUtf16(base);
  CActiveDirectoryServer refused(path.c_str(), u"cn=admin,dc=example,dc=test", u"not the password");
  CActiveDirectoryGroup denied(&refused);
  denied.SetGroupList(u"Sales");
  EXPECT_EQ(denied.IsLoggedInUserMember(true), ADG_BIND_FAILED);
  EXPECT_TRUE(refused.IsServerOpenFailedError());
  EXPECT_FALSE(refused.IsInitialized());

  CActiveDirectoryServer byPath(path.c_str());
  CActiveDirectoryGroup group(&byPath);
  group.SetGroupList(u"Outer");
  EXPECT_EQ(group.IsLoggedInUserMember(true), ADG_MEMBER);  // the nested search binds below the same server
  EXPECT_EQ(std::u16string(byPath.GetPtrToLdapAdsPath()), path);

  EXPECT_EQ(CActiveDirectoryGroup(nullptr).GetLastHresult(), E_FAIL);
  CActiveDirectoryGroup none(nullptr);
  none.SetGroupList(u"Sales");
  EXPECT_EQ(none.IsLoggedInUserMember(true), ADG_QUERY_FAILED);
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
