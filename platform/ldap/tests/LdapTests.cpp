// Tests of the wldap32 calls against a real slapd on the loopback: searches cross-checked with
// ldapsearch, paged results, byte values, binds as the profile says, and the profile's answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RunSelfAs.h"
#include "SlapdServer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/crypt.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winldap.h"

using tlm::platform::HostProfile;
using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;

namespace {

// Fills local slapd servers with generated LDIF entries and compares what the wldap32 calls return
// with the known entries or with the server's own search. Tests built on LdapTest share one
// server, while the referral and TLS tests start their own. Which server and password a session
// uses is steered through the host profile, written before the session is opened. Where success
// alone proves little, the tests look at the requests the servers received. The TLS test runs the
// LdapTlsChild tests in child processes and hands them the port through the environment.
std::string Users(int count) {
  std::string ldif;
  for (int i = 0; i < count; ++i) {
    std::string n = "user" + std::to_string(i);
    ldif += "dn: cn=" + n + ",dc=example,dc=test\nobjectClass: user\ncn: " + n + "\nsAMAccountName: " + n + "\n\n";
  }
  return ldif;
}

// binder is a person, not a user, so searches for objectClass=user find just the generated
// entries. The order of the attributes of Sales matters: the attribute walk below expects it.
const char* kFixture =
    "dn: cn=Sales,dc=example,dc=test\nobjectClass: group\ncn: Sales\nsAMAccountName: Sales\n"
    "objectSid:: AQUAAAAAAAUVAAAAAQAAAA==\n\n"
    "dn: cn=binder,dc=example,dc=test\nobjectClass: person\ncn: binder\nsn: binder\nuserPassword: s3cret\n\n";

class LdapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (tlm::testing::SlapdServer::Available()) server_ = new tlm::testing::SlapdServer(kFixture + Users(25));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // The skip returns from SetUp and keeps the test body from running, so the tests may use
    // server_ without a check.
    if (!server_) GTEST_SKIP() << "slapd is not installed";
    HostProfile::Set("directory", "server", server_->Uri());
  }

  // The names of the entries of a search, in order.
  static std::vector<std::string> Dns(LDAP* ld, LDAPMessage* res) {
    std::vector<std::string> dns;
    // The entries belong to res and go with ldap_msgfree; each name is a string of its own and is
    // freed here.
    for (LDAPMessage* e = ldap_first_entry(ld, res); e; e = ldap_next_entry(ld, e)) {
      PWCHAR dn = ldap_get_dnW(ld, e);
      dns.push_back(Utf16ToUtf8(tlm::platform::View16(dn)));
      ldap_memfreeW(dn);
    }
    return dns;
  }

  tlm::testing::TempRoot root_;
  static tlm::testing::SlapdServer* server_;
};

tlm::testing::SlapdServer* LdapTest::server_ = nullptr;

TEST_F(LdapTest, SearchFindsWhatLdapsearchFinds) {
  LDAP* ld = ldap_initW(nullptr, 0);  // the profile's domain controller
  ASSERT_NE(ld, nullptr);
  ASSERT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_SUCCESS});
  // With users user0 to user24, the prefix user1* matches user1 and user10 to user19, which makes
  // 11, while the exact name matches 1.
  const struct {
    std::u16string filter;
    std::size_t count;
  } cases[] = {
      {u"(&(objectClass=user)(sAMAccountName=user1))", 1},
      {u"(&(objectClass=user)(sAMAccountName=user1*))", 11},
      {u"(objectClass=group)", 1},
      {u"(sAMAccountName=nobody)", 0},
  };
  std::u16string base = u"dc=example,dc=test";
  for (const auto& c : cases) {
    LDAPMessage* res = nullptr;
    // The call takes a pointer to writable text, and the cases are const, hence the copy.
    std::u16string filter = c.filter;
    EXPECT_EQ(ldap_search_ext_sW(ld, base.data(), LDAP_SCOPE_SUBTREE, filter.data(), nullptr, 0, nullptr, nullptr,
                                 nullptr, 0, &res),
              ULONG{LDAP_SUCCESS});
    auto ours = Dns(ld, res);
    // The fixed count keeps two equally wrong lists, such as two empty ones, from passing the
    // comparison below.
    EXPECT_EQ(ours.size(), c.count) << Utf16ToUtf8(c.filter);
    EXPECT_EQ(ours, server_->SearchDns(Utf16ToUtf8(c.filter))) << Utf16ToUtf8(c.filter);
    ldap_msgfree(res);
  }
  ldap_unbind(ld);
}

// A search sent without waiting: its result comes whole through ldap_result, an abandoned one
// never comes, and an id that names no search is refused.
TEST_F(LdapTest, SearchSentWithoutWaitingEndsOrIsAbandoned) {
  LDAP* ld = ldap_initW(nullptr, 0);
  ASSERT_NE(ld, nullptr);
  std::u16string base = u"dc=example,dc=test", filter = u"(objectClass=user)";
  ULONG id = 0;
  // No bind comes first: the search is sent on a session that has not been bound explicitly.
  ASSERT_EQ(ldap_search_extW(ld, base.data(), LDAP_SCOPE_SUBTREE, filter.data(), nullptr, 0, nullptr, nullptr, 0, 0,
                             &id),
            ULONG{LDAP_SUCCESS});
  LDAPMessage* res = nullptr;
  l_timeval wait{10, 0};
  // With LDAP_MSG_ALL the call returns once the search has ended, so the type is that of the final
  // message while res holds the entries as well. The ten seconds only limit the wait.
  ASSERT_EQ(ldap_result(ld, id, LDAP_MSG_ALL, &wait, &res), ULONG{LDAP_RES_SEARCH_RESULT});
  EXPECT_EQ(Dns(ld, res), server_->SearchDns("(objectClass=user)"));
  ULONG code = 99;
  // The last argument, TRUE, frees res, so the names had to be read before, and no ldap_msgfree
  // follows.
  EXPECT_EQ(ldap_parse_resultW(ld, res, &code, nullptr, nullptr, nullptr, nullptr, TRUE), ULONG{LDAP_SUCCESS});
  EXPECT_EQ(code, ULONG{LDAP_SUCCESS});
  EXPECT_EQ(ldap_result(ld, id, LDAP_MSG_ALL, &wait, &res), static_cast<ULONG>(-1)) << "an ended search is gone";

  ASSERT_EQ(ldap_search_extW(ld, base.data(), LDAP_SCOPE_SUBTREE, filter.data(), nullptr, 0, nullptr, nullptr, 0, 0,
                             &id),
            ULONG{LDAP_SUCCESS});
  EXPECT_EQ(ldap_abandon(ld, id), 0u);
  EXPECT_EQ(ldap_result(ld, id, LDAP_MSG_ALL, &wait, &res), static_cast<ULONG>(-1));
  // res still held the pointer freed by ldap_parse_resultW, so null here shows that a failing
  // ldap_result clears its output.
  EXPECT_EQ(res, nullptr);
  EXPECT_EQ(ldap_abandon(ld, 12345), static_cast<ULONG>(-1));
  ldap_unbind(ld);
}

// Walks 25 entries in pages of 10, that is 10, 10 and 5. Each reply carries a cookie that goes
// into the next request, and an empty cookie marks the last page.
TEST_F(LdapTest, PagedResultsWalkEveryEntryOnce) {
  std::u16string host = u"127.0.0.1";
  LDAP* ld = ldap_initW(host.data(), static_cast<ULONG>(server_->Port()));
  ASSERT_NE(ld, nullptr);
  std::u16string base = u"dc=example,dc=test", filter = u"(objectClass=user)";
  std::vector<std::string> all;
  berval* cookie = nullptr;
  int pages = 0;
  // The bound of 10 pages ends the loop even if the server's cookie never becomes empty.
  do {
    LDAPControlW* page = nullptr;
    // The null cookie of the first round asks for the start of the results.
    ASSERT_EQ(ldap_create_page_controlW(ld, 10, cookie, 1, &page), ULONG{LDAP_SUCCESS});
    // The old cookie is freed before the search is sent, so the test relies on the control holding
    // its own copy.
    ber_bvfree(cookie);
    cookie = nullptr;
    LDAPControlW* controls[] = {page, nullptr};
    LDAPMessage* res = nullptr;
    ASSERT_EQ(ldap_search_ext_sW(ld, base.data(), LDAP_SCOPE_SUBTREE, filter.data(), nullptr, 0, controls, nullptr,
                                 nullptr, 0, &res),
              ULONG{LDAP_SUCCESS});
    ldap_control_freeW(page);
    auto dns = Dns(ld, res);
    EXPECT_LE(dns.size(), 10u);
    all.insert(all.end(), dns.begin(), dns.end());
    ULONG code = 99;
    LDAPControlW** response = nullptr;
    // Reads the reply's controls and frees res in one call; the controls are separate and are
    // freed below.
    ASSERT_EQ(ldap_parse_resultW(ld, res, &code, nullptr, nullptr, nullptr, &response, TRUE), ULONG{LDAP_SUCCESS});
    EXPECT_EQ(code, ULONG{LDAP_SUCCESS});
    ULONG total = 0;
    // Writes a new cookie for the next round. The total is not checked, since a server may give no
    // estimate.
    ASSERT_EQ(ldap_parse_page_controlW(ld, response, &total, &cookie), ULONG{LDAP_SUCCESS});
    ldap_controls_freeW(response);
    ++pages;
  } while (cookie && cookie->bv_len > 0 && pages < 10);
  ber_bvfree(cookie);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(all.size(), 25u);
  // std::unique finds only neighbouring duplicates, so the names are sorted first; it returns the
  // end when there are none.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
  ldap_unbind(ld);
}

TEST_F(LdapTest, ValuesAsTextAndBytesAndAttributeWalk) {
  LDAP* ld = ldap_initW(nullptr, 0);
  ASSERT_NE(ld, nullptr);
  std::u16string base = u"dc=example,dc=test", filter = u"(cn=Sales)";
  std::u16string sidName = u"OBJECTSID", samName = u"sAMAccountName", missing = u"member";
  LDAPMessage* res = nullptr;
  ASSERT_EQ(ldap_search_sW(ld, base.data(), LDAP_SCOPE_SUBTREE, filter.data(), nullptr, 0, &res), ULONG{LDAP_SUCCESS});
  ASSERT_EQ(ldap_count_entries(ld, res), 1u);
  LDAPMessage* e = ldap_first_entry(ld, res);
  // The value contains zero bytes, which would end a text value early, so it is read with its
  // length. The upper-case name finds objectSid all the same.
  berval** sid = ldap_get_values_lenW(ld, e, sidName.data());
  ASSERT_EQ(ldap_count_values_len(sid), 1u);
  const unsigned char expected[] = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0};
  ASSERT_EQ(sid[0]->bv_len, sizeof expected);
  EXPECT_EQ(std::memcmp(sid[0]->bv_val, expected, sizeof expected), 0);
  ldap_value_free_len(sid);
  PWCHAR* sam = ldap_get_valuesW(ld, e, samName.data());
  ASSERT_EQ(ldap_count_valuesW(sam), 1u);
  EXPECT_EQ(std::u16string(sam[0]), u"Sales");
  ldap_value_freeW(sam);
  // An attribute the entry does not have gives null, not an empty list.
  EXPECT_EQ(ldap_get_valuesW(ld, e, missing.data()), nullptr);
  std::vector<std::u16string> names;
  BerElement* walk = nullptr;
  // ldap_first_attributeW creates the position in walk and each next call moves it on. The caller
  // frees every name and, after the loop, walk itself.
  for (PWCHAR a = ldap_first_attributeW(ld, e, &walk); a; a = ldap_next_attributeW(ld, e, walk)) {
    names.emplace_back(a);
    ldap_memfreeW(a);
  }
  ber_free(walk, 0);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"objectClass", u"cn", u"sAMAccountName", u"objectSid"}));
  ldap_msgfree(res);
  ldap_unbind(ld);
}

// The bind call passes no name or password, so the profile's simple bind supplies both. The call
// is the same in both rounds and only the stored password differs, so the result shows which one
// was sent.
TEST_F(LdapTest, IntegratedBindFollowsTheProfile) {
  HostProfile::Set("directory", "integrated_bind", "simple");
  HostProfile::Set("directory", "bind_dn", "cn=binder,dc=example,dc=test");
  const struct {
    std::string password;
    ULONG expected;
  } cases[] = {{"s3cret", LDAP_SUCCESS}, {"wrong", LDAP_INVALID_CREDENTIALS}};
  for (const auto& c : cases) {
    // Stored before ldap_initW, and each round opens a new session, so no round runs on the bind
    // of the one before.
    HostProfile::Set("directory", "bind_password_protected", tlm::testing::SealedProfilePassword(c.password));
    LDAP* ld = ldap_initW(nullptr, 0);
    ASSERT_NE(ld, nullptr);
    EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), c.expected) << c.password;
    ldap_unbind(ld);
  }
  // The profile holds no plain password.
  EXPECT_EQ(HostProfile::Get("directory", "bind_password_protected").find("s3cret"), std::string::npos);
}

// The profile's password goes only to the profile's own server: a session with a server a caller
// names binds anonymously (a wrong password there still succeeds, because it is never sent).
TEST_F(LdapTest, ProfilePasswordStaysWithTheProfileServer) {
  HostProfile::Set("directory", "integrated_bind", "simple");
  HostProfile::Set("directory", "bind_dn", "cn=binder,dc=example,dc=test");
  // The wrong password is the probe: a bind that sent it would be refused, so success means that
  // it stayed here.
  HostProfile::Set("directory", "bind_password_protected", tlm::testing::SealedProfilePassword("wrong"));
  std::u16string host = u"localhost";  // the same server under another name: not the profile's
  LDAP* ld = ldap_initW(host.data(), static_cast<ULONG>(server_->Port()));
  ASSERT_NE(ld, nullptr);
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_SUCCESS});
  ldap_unbind(ld);
  // Vouching for a server reached without TLS sends nothing either; the option takes only its
  // two values.
  ld = ldap_initW(host.data(), static_cast<ULONG>(server_->Port()));
  ASSERT_NE(ld, nullptr);
  // LDAP_OPT_ON is itself the value to pass, not the address of a number, so a pointer to 1 is
  // refused.
  int on = 1;
  EXPECT_EQ(ldap_set_optionW(ld, LDAP_OPT_TLM_VOUCHED_SERVER, &on), ULONG{LDAP_PARAM_ERROR});
  EXPECT_EQ(ldap_set_optionW(ld, LDAP_OPT_TLM_VOUCHED_SERVER, LDAP_OPT_ON), ULONG{LDAP_SUCCESS});
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_SUCCESS});
  ldap_unbind(ld);
  // The counter-check: with a null host the session goes to the profile's server, the same
  // password is sent, and the bind is refused.
  ld = ldap_initW(nullptr, 0);
  ASSERT_NE(ld, nullptr);
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_INVALID_CREDENTIALS});
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_DIGEST), ULONG{LDAP_AUTH_METHOD_NOT_SUPPORTED});
  ldap_unbind(ld);
}

// A directory that refers part of its tree to another server: the search stays on the server it
// was sent to, takes its entries up to the size limit, and nothing goes to the server referred to,
// whatever the caller set the referral option to (the option's own values or a number).
TEST(LdapReferralTest, ReferralsAreNeverFollowed) {
  if (!tlm::testing::SlapdServer::Available()) GTEST_SKIP() << "slapd is not installed";
  tlm::testing::TempRoot root;
  // Must exist before the other server, whose referral entry contains its address. It holds no
  // entries and serves to count the requests that reach it.
  tlm::testing::SlapdServer elsewhere("");
  std::string referral = "dn: cn=elsewhere,dc=example,dc=test\nobjectClass: referral\nobjectClass: extensibleObject\n"
                         "cn: elsewhere\nref: " + elsewhere.Uri() + "/dc=example,dc=test\n\n";
  // 1005 users lie just above the size limit of 1000 used below, so the limit cuts off 5.
  tlm::testing::SlapdServer server(referral + Users(1005));
  ULONG on = 1, off = 0;
  const struct {
    const char* what;
    const void* option;  // null: not set
    bool set;
  } options[] = {{"not set", nullptr, false}, {"LDAP_OPT_ON", LDAP_OPT_ON, true}, {"LDAP_OPT_OFF", LDAP_OPT_OFF, true},
                 {"1", &on, true}, {"0", &off, true}};
  // A limit of 0 sets none and brings all 1005. With 1000 the search ends with an error code and
  // still delivers the first 1000 entries.
  const struct {
    ULONG sizeLimit;
    ULONG code;
    std::size_t count;
  } cases[] = {{0, LDAP_SUCCESS, 1005}, {1000, LDAP_SIZELIMIT_EXCEEDED, 1000}};
  std::u16string host = u"127.0.0.1";
  // The filter takes in the referral entry too, so the search does meet it; the counts show that
  // it is not among the entries returned.
  std::u16string base = u"dc=example,dc=test", filter = u"(|(objectClass=user)(objectClass=referral))";
  for (const auto& o : options) {
    SCOPED_TRACE(o.what);
    LDAP* ld = ldap_initW(host.data(), static_cast<ULONG>(server.Port()));
    ASSERT_NE(ld, nullptr);
    if (o.set) {
      // Unlike the vouching option, this one takes the address of a number as well as the option's
      // own values.
      EXPECT_EQ(ldap_set_optionW(ld, LDAP_OPT_REFERRALS, o.option), ULONG{LDAP_SUCCESS});
    }
    for (const auto& c : cases) {
      LDAPMessage* res = nullptr;
      EXPECT_EQ(ldap_search_ext_sW(ld, base.data(), LDAP_SCOPE_SUBTREE, filter.data(), nullptr, 0, nullptr, nullptr,
                                   nullptr, c.sizeLimit, &res),
                c.code)
          << c.sizeLimit;
      // Counted even when the code is an error, since res is filled in that case too.
      EXPECT_EQ(ldap_count_entries(ld, res), c.count) << c.sizeLimit;
      ldap_msgfree(res);
    }
    ldap_unbind(ld);
    // Checked after each setting, so that a failure is reported under the name of the setting that
    // caused it.
    EXPECT_EQ(elsewhere.Requests(), 0u);
  }
  EXPECT_TRUE(elsewhere.BindRequests().empty());
}

// The escape function has two uses: without a buffer it returns the length needed, with one it
// returns a result code. Each case asks for the length, tries a buffer one character short and
// then one that fits.
TEST(LdapEscapeTest, FilterValuesAreEscapedAsRfc4515Says) {
  // Escaping works on the bytes of the UTF-8 text: the two bytes of ü become two escapes, \C3\BC.
  // The value with a zero byte is given its length of 5, as a std::string made from the literal
  // alone would stop after nul.
  const struct {
    std::string value;
    std::u16string escaped;
  } cases[] = {
      {"plain", u"plain"},
      {"*)(cn=*", u"\\2A\\29\\28cn=\\2A"},
      {"back\\slash", u"back\\5Cslash"},
      {std::string("nul\0x", 5), u"nul\\00x"},
      {"M\xc3\xbcller", u"M\\C3\\BCller"},
      {"", u""},
  };
  for (const auto& c : cases) {
    std::string source = c.value;
    ULONG needed = ldap_escape_filter_elementW(source.data(), static_cast<ULONG>(source.size()), nullptr, 0);
    // The length includes the terminating zero: plain needs 6, and the empty value needs 1.
    ASSERT_EQ(needed, c.escaped.size() + 1) << c.value;
    std::u16string out(needed, u'?');
    EXPECT_EQ(ldap_escape_filter_elementW(source.data(), static_cast<ULONG>(source.size()), out.data(), needed - 1),
              ULONG{LDAP_PARAM_ERROR});
    ASSERT_EQ(ldap_escape_filter_elementW(source.data(), static_cast<ULONG>(source.size()), out.data(), needed),
              ULONG{LDAP_SUCCESS});
    // Leaves out the terminating zero, which the buffer contains and the expected text does not.
    EXPECT_EQ(out.substr(0, needed - 1), c.escaped) << c.value;
  }
}

TEST(LdapProfileTest, NetworkAndUnreachableServer) {
  tlm::testing::TempRoot root;
  DWORD flags = 99;
  EXPECT_FALSE(IsNetworkAlive(&flags));  // a workgroup machine has no domain network
  // The 99 set above is overwritten even when the answer is no.
  EXPECT_EQ(flags, 0u);
  HostProfile::Set("directory", "server", "ldap://127.0.0.1:1");
  // Naming a server is enough: the answer is yes although the bind below cannot reach that
  // address.
  EXPECT_TRUE(IsNetworkAlive(&flags));
  EXPECT_EQ(flags, NETWORK_ALIVE_LAN);
  // This setting overrides the named server. The flags pointer may be null.
  HostProfile::Set("directory", "network_alive", "off");
  EXPECT_FALSE(IsNetworkAlive(nullptr));

  LDAP* ld = ldap_initW(nullptr, 0);
  // Opening a session succeeds without a reachable server; the failure appears only at the bind.
  ASSERT_NE(ld, nullptr);
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_SERVER_DOWN});
  EXPECT_EQ(LdapGetLastError(), ULONG{LDAP_SERVER_DOWN});
  ldap_unbind(ld);
  // A host name containing / or ? would change the meaning of an address built from it; ldap_initW
  // answers null.
  std::u16string bad = u"host/evil?x";
  EXPECT_EQ(ldap_initW(bad.data(), 389), nullptr);
}

// The profile's password over TLS: a server with a certificate the machine trusts, named by a
// caller and not the profile's, gets the anonymous bind unless the caller vouched for it (say,
// because the printer's own settings name it); the profile's server itself gets the password.
// The directory library reads its authorities once per process, so each session runs in a
// child that trusts the server's certificate.
TEST(LdapTlsTest, TheProfilePasswordGoesOverTlsOnlyToTheProfilesOrAVouchedServer) {
  if (!tlm::testing::SlapdServer::Available() || access(tlm::testing::SlapdServer::kOpenssl, X_OK) != 0)
    GTEST_SKIP() << "slapd or openssl is not installed";
  tlm::testing::TempRoot root;
  tlm::testing::SlapdServer server(kFixture, true);
  HostProfile::Set("directory", "integrated_bind", "simple");
  HostProfile::Set("directory", "bind_dn", "cn=binder,dc=example,dc=test");
  HostProfile::Set("directory", "bind_password_protected", tlm::testing::SealedProfilePassword("s3cret"));
  const std::string trust = "LDAPTLS_CACERT=" + server.CaFile();
  const std::string port = "TLM_TEST_LDAPS_PORT=" + std::to_string(server.Port());
  // Counts the binds made under the profile's name so far. An anonymous bind succeeds as well, so
  // the children's own results cannot tell the two apart.
  auto binder = [&server] {
    int count = 0;
    for (const std::string& bind : server.BindRequests())
      count += bind.find("dn=\"cn=binder,dc=example,dc=test\"") != std::string::npos;
    return count;
  };
  // The cases share one server and its count never goes back, so their order matters: 0 and 0 for
  // the anonymous binds, then 1 after the vouched one and 2 after the profile's own.
  const struct {
    const char* what;
    const char* profileServer;  // "uri": the server's own address
    const char* child;
    int binds;  // binds as the profile's user the server has seen after the child
  } cases[] = {
      {"a server only the caller names", "ldap://127.0.0.2:1", "LdapTlsChild.NamedServerBindsAnonymously", 0},
      {"a server without any profile server", "", "LdapTlsChild.NamedServerBindsAnonymously", 0},
      {"a server the caller vouched for", "", "LdapTlsChild.VouchedServerGetsThePassword", 1},
      {"the profile's own server", "uri", "LdapTlsChild.ProfileServerGetsThePassword", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the child starts, because the child's session looks up the profile's server.
    HostProfile::Set("directory", "server", std::string(c.profileServer) == "uri" ? server.Uri() : c.profileServer);
    EXPECT_EQ(tlm::testing::RunSelfAs("ldaptls", c.child, {trust, port}), 0);
    EXPECT_EQ(binder(), c.binds);
  }
}

// Gives 0 when the variable is not set.
ULONG ChildPort() { return static_cast<ULONG>(std::atoi(std::getenv("TLM_TEST_LDAPS_PORT") ? std::getenv("TLM_TEST_LDAPS_PORT") : "0")); }

// Runs for two cases of the parent test, with another profile server and with none. Success here
// shows only that the bind was accepted; the parent's count of 0 shows that it was anonymous.
TEST(LdapTlsChild, NamedServerBindsAnonymously) {
  std::u16string host = u"127.0.0.1";
  LDAP* ld = ldap_sslinitW(host.data(), ChildPort(), 1);
  ASSERT_NE(ld, nullptr);
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_SUCCESS});
  ldap_unbind(ld);
}

TEST(LdapTlsChild, VouchedServerGetsThePassword) {
  std::u16string host = u"127.0.0.1";
  LDAP* ld = ldap_sslinitW(host.data(), ChildPort(), 1);
  ASSERT_NE(ld, nullptr);
  // Has to come before the bind, which is where the password is sent or held back.
  EXPECT_EQ(ldap_set_optionW(ld, LDAP_OPT_TLM_VOUCHED_SERVER, LDAP_OPT_ON), ULONG{LDAP_SUCCESS});
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_SUCCESS});
  ldap_unbind(ld);
}

TEST(LdapTlsChild, ProfileServerGetsThePassword) {
  // The null host selects the profile's server, and its port comes from there too, so ChildPort is
  // not needed.
  LDAP* ld = ldap_sslinitW(nullptr, 0, 1);
  ASSERT_NE(ld, nullptr);
  EXPECT_EQ(ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE), ULONG{LDAP_SUCCESS});
  ldap_unbind(ld);
}

}  // namespace
