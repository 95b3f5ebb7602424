// Tests of LDAPPhonebook against a real slapd on the loopback: prefix searches cross-checked with
// ldapsearch, the size limit, the backup server, hostile typed text and attribute names, the
// anonymous fallback and a search on the worker thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

#include "DriverTestPrinter.h"
#include "LDAPPhonebook.h"
#include "LoopbackPort.h"
#include "SlapdServer.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "User.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/crypt.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

using tlm::platform::HostProfile;

namespace {

constexpr int kBulk = 1005;  // more people than one search returns

std::string Person(std::string const& cn, std::string const& fax) {
  return "dn: cn=" + cn + ",dc=example,dc=test\nobjectClass: organizationalPerson\ncn: " + cn + "\nsn: " + cn +
         "\nfacsimileTelephoneNumber: " + fax + "\ntelephoneNumber: 100\nphysicalDeliveryOfficeName: HQ\n\n";
}

// The directory refers a part of its tree to `elsewhere`, which must never be reached.
std::string Fixture(std::string const& elsewhere) {
  std::string ldif = "dn: cn=zz elsewhere,dc=example,dc=test\nobjectClass: referral\nobjectClass: extensibleObject\n"
                     "cn: zz elsewhere\nref: " + elsewhere + "/dc=example,dc=test\n\n";
  for (auto const* cn : {"Anna Adams", "Andrew Brown", "anita", "Bert Clark"}) ldif += Person(cn, "+49 30 1");
  // A name that holds filter syntax, to be found literally.
  ldif += "dn: cn=\\2A\\29\\28cn\\3D\\2A literal,dc=example,dc=test\nobjectClass: organizationalPerson\n"
          "cn: *)(cn=* literal\nsn: x\nfacsimileTelephoneNumber: 2\n\n";
  for (int i = 0; i < kBulk; ++i) ldif += Person("zz" + std::to_string(10000 + i), "3");
  return ldif;
}

std::u16string U(std::string const& s) { return tlm::platform::Utf8ToUtf16(s); }

class LDAPPhonebookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!tlm::testing::SlapdServer::Available()) return;
    elsewhere_ = new tlm::testing::SlapdServer("");
    server_ = new tlm::testing::SlapdServer(Fixture(elsewhere_->Uri()));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete elsewhere_;
    elsewhere_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "slapd is not installed";
    // The values the device interface stores for the printer's LAN fax.
    Store(u"XLDAPPriHostName", u"");
    Store(u"XLDAPPriIP", u"127.0.0.1");
    Store(u"XLDAPPriPort", server_->Port());
    Store(u"XLDAPDirRoot", u"dc=example,dc=test");
    Store(u"XLDAPAttribName", u"cn");
    Store(u"XLDAPAttribFax", u"facsimileTelephoneNumber");
    Store(u"XLDAPAttribPhone", u"telephoneNumber");
    Store(u"XLDAPAttribOffice", u"physicalDeliveryOfficeName");
    Store(u"XLDAPAttribCountry", u"c");
  }
  void Store(WCHAR const* name, WCHAR const* value) {
    User(u"PrinterDriver").StoreUserDataStringInRegistry(Key(), name, false, value, true);
  }
  void Store(WCHAR const* name, long value) {
    User(u"PrinterDriver").StoreUserDataLongInRegistry(Key(), name, false, value, true);
  }
  static CXString Key() { return TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(u"Fax", u"IP_10.0.0.5", nullptr); }
  static std::set<std::u16string> Names(std::vector<FAX_RECIPIENT> const& found) {
    std::set<std::u16string> names;
    for (auto const& r : found) names.insert(r.name);
    return names;
  }

  tlm::testing::TempRoot root_;
  static tlm::testing::SlapdServer* server_;
  static tlm::testing::SlapdServer* elsewhere_;
};

tlm::testing::SlapdServer* LDAPPhonebookTest::server_ = nullptr;
tlm::testing::SlapdServer* LDAPPhonebookTest::elsewhere_ = nullptr;

TEST_F(LDAPPhonebookTest, GettersGiveTheStoredSettings) {
  Store(u"XLDAPBackHostName", u"backup.example");
  Store(u"XLDAPBackPort", 3389);
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  EXPECT_EQ(std::u16string(book.GetHostDisplayName()), u"127.0.0.1:" + U(std::to_string(server_->Port())));
  EXPECT_EQ(std::u16string(book.GetBackupHostDisplayName()), u"backup.example:3389");
  EXPECT_EQ(book.GetBackupPort(), 3389);
  EXPECT_EQ(std::u16string(book.GetNameField()), u"cn");
  EXPECT_EQ(std::u16string(book.GetCountryField()), u"c");
  EXPECT_EQ(std::u16string(book.GetSearchDirectoryRoot()), u"dc=example,dc=test");
}

// A server's shown address carries the stored port only where it is one (1 to 65535); the
// connection goes to the default port otherwise, so 0 or a number out of range is left off.
TEST(LDAPPhonebookAddress, ShowsOnlyAPortInRange) {
  tlm::testing::TempRoot root;
  struct Case {
    char const* what;
    WCHAR const* host;
    WCHAR const* ip;
    long port;  // -1: not stored
    std::u16string shown;
  } const cases[] = {
      {"name and port", u"ldap.example", u"192.0.2.1", 3268, u"ldap.example:3268"},
      {"address, no name", u"", u"192.0.2.1", 636, u"192.0.2.1:636"},
      {"lowest port", u"ldap.example", u"", 1, u"ldap.example:1"},
      {"highest port", u"ldap.example", u"", 65535, u"ldap.example:65535"},
      {"no port stored", u"ldap.example", u"", -1, u"ldap.example"},
      {"port 0", u"ldap.example", u"", 0, u"ldap.example"},
      {"above the ports", u"ldap.example", u"", 65536, u"ldap.example"},
      {"far above", u"ldap.example", u"", 70000, u"ldap.example"},
      {"negative", u"ldap.example", u"", -5, u"ldap.example"},
      {"no server", u"", u"", 389, u""},
  };
  CXString const key = TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(u"Fax", u"IP_10.0.0.5", nullptr);
  User user(u"PrinterDriver");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    for (WCHAR const* side : {u"Pri", u"Back"}) {
      CXString const prefix = CXString(u"XLDAP") + side;
      user.StoreUserDataStringInRegistry(key, prefix + u"HostName", false, c.host, true);
      user.StoreUserDataStringInRegistry(key, prefix + u"IP", false, c.ip, true);
      if (c.port == -1)
        user.DeleteUserDataInRegistry(key, prefix + u"Port", true);
      else
        user.StoreUserDataLongInRegistry(key, prefix + u"Port", false, c.port, true);
    }
    LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
    EXPECT_EQ(std::u16string(book.GetHostDisplayName()), c.shown);
    EXPECT_EQ(std::u16string(book.GetBackupHostDisplayName()), c.shown);
  }
}

TEST_F(LDAPPhonebookTest, PrefixSearchFindsWhatLdapsearchFinds) {
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  for (std::string prefix : {"an", "AN", "Bert", "nobody"}) {
    std::vector<FAX_RECIPIENT> found;
    ASSERT_TRUE(book.SearchLDAPPhonebook(U(prefix).c_str(), found)) << prefix;
    EXPECT_EQ(found.size(), server_->SearchDns("(cn=" + prefix + "*)").size()) << prefix;
  }
  std::vector<FAX_RECIPIENT> found;
  ASSERT_TRUE(book.SearchLDAPPhonebook(u"an", found));
  EXPECT_EQ(Names(found), (std::set<std::u16string>{u"Anna Adams", u"Andrew Brown", u"anita"}));
  auto anna = std::find_if(found.begin(), found.end(), [](auto const& r) { return std::u16string(r.name) == u"Anna Adams"; });
  ASSERT_NE(anna, found.end());
  EXPECT_EQ(std::u16string(anna->faxNumber), u"+49 30 1");
  EXPECT_EQ(std::u16string(anna->field0), u"HQ");
  EXPECT_TRUE(book.IsLDAPConnectionUp());
  EXPECT_TRUE(book.TryBasicSearch());
}

TEST_F(LDAPPhonebookTest, SearchStopsAtTheSizeLimit) {
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  std::vector<FAX_RECIPIENT> found;
  ASSERT_TRUE(book.SearchLDAPPhonebook(u"zz", found));
  EXPECT_EQ(found.size(), LDAPPhonebook::GetMaxLDAPSearchResults());
  ASSERT_TRUE(book.SearchLDAPPhonebook(u"", found));  // every named person, still bounded
  EXPECT_EQ(found.size(), LDAPPhonebook::GetMaxLDAPSearchResults());
}

// The directory's referral is neither followed nor does it cost the entries found.
TEST_F(LDAPPhonebookTest, ReferralsAreNotFollowed) {
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  std::vector<FAX_RECIPIENT> found;
  for (auto text : {u"zz", u"", u"Bert"}) ASSERT_TRUE(book.SearchLDAPPhonebook(text, found));
  EXPECT_EQ(found.size(), 1u);
  ASSERT_TRUE(book.SearchLDAPPhonebook(u"zz", found));
  EXPECT_EQ(found.size(), LDAPPhonebook::GetMaxLDAPSearchResults());
  EXPECT_EQ(elsewhere_->Requests(), 0u);
  EXPECT_TRUE(elsewhere_->BindRequests().empty());
}

TEST_F(LDAPPhonebookTest, TypedFilterSyntaxIsSearchedLiterally) {
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  std::vector<FAX_RECIPIENT> found;
  ASSERT_TRUE(book.SearchLDAPPhonebook(u"*)(cn=*", found));
  EXPECT_EQ(Names(found), (std::set<std::u16string>{u"*)(cn=* literal"}));
  for (auto text : {u"\\", u"(", u"a)(|(objectClass=*"}) {
    ASSERT_TRUE(book.SearchLDAPPhonebook(text, found));
    EXPECT_TRUE(found.empty()) << tlm::platform::Utf16ToUtf8(text);
  }
}

TEST_F(LDAPPhonebookTest, AttributeNamesOutsideTheGrammarSearchNothing) {
  for (auto name : {u"cn=*)(objectClass", u"cn)", u"", u"1.2..3", u"c n"}) {
    Store(u"XLDAPAttribName", name);
    LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
    std::vector<FAX_RECIPIENT> found;
    EXPECT_FALSE(book.SearchLDAPPhonebook(u"a", found)) << tlm::platform::Utf16ToUtf8(name);
    EXPECT_TRUE(found.empty());
  }
  for (auto name : {u"cn", u"2.5.4.3", u"cn;lang-en", u"x-Name1"}) EXPECT_TRUE(LDAPPhonebook::IsAttributeDescription(name));
}

TEST_F(LDAPPhonebookTest, PrimaryDownThenBackup) {
  Store(u"XLDAPPriPort", tlm::testing::FreeTcpPort());  // nobody listens there
  Store(u"XLDAPBackIP", u"127.0.0.1");
  Store(u"XLDAPBackPort", server_->Port());
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  std::vector<FAX_RECIPIENT> found;
  ASSERT_TRUE(book.SearchLDAPPhonebook(u"Bert", found));
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(LDAPPhonebookTest, NoPeerAtAllFailsWithinItsDeadline) {
  Store(u"XLDAPPriPort", tlm::testing::FreeTcpPort());
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  std::vector<FAX_RECIPIENT> found;
  EXPECT_FALSE(book.SearchLDAPPhonebook(u"a", found));
  EXPECT_FALSE(book.IsLDAPConnectionUp());
}

// A server name for which no handle can be made used to count as a connection without the
// failure mark; it fails and the backup server is used.
TEST_F(LDAPPhonebookTest, NoHandleThenBackup) {
  Store(u"XLDAPPriHostName", u"bad host/");  // no connection handle can be made for it
  Store(u"XLDAPBackIP", u"127.0.0.1");
  Store(u"XLDAPBackPort", server_->Port());
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  EXPECT_FALSE(book.EstablishLDAPConnection(u"bad host/", 389));
  EXPECT_FALSE(book.IsLDAPConnectionUp());
  ASSERT_TRUE(book.ConnectToLDAPServer());
  EXPECT_TRUE(book.IsLDAPConnectionUp());
  std::vector<FAX_RECIPIENT> found;
  ASSERT_TRUE(book.SearchLDAPPhonebook(u"anita", found));
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(LDAPPhonebookTest, AnonymousFallbackOnRefusedCredentialsOnlyWhenAllowed) {
  // The printer's directory is the machine's own, whose profile bind has a wrong password; the
  // printer's own settings name it, so the bind is made.
  tlm::testing::DriverTestPrinter printer(root_, u"Fax", {u"Talmo Test Driver"});
  printer.SetString(u"PrinterDriverData", u"XLDAPPriIP", u"127.0.0.1");
  HostProfile::Set("directory", "server", server_->Uri());
  HostProfile::Set("directory", "integrated_bind", "simple");
  HostProfile::Set("directory", "bind_dn", "cn=nobody,dc=example,dc=test");
  HostProfile::Set("directory", "bind_password_protected", tlm::testing::SealedProfilePassword("wrong"));
  {
    LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
    std::vector<FAX_RECIPIENT> found;
    ASSERT_TRUE(book.SearchLDAPPhonebook(u"Bert", found));  // default: allowed
    EXPECT_EQ(found.size(), 1u);
  }
  User(u"PrinterDriver").StoreUserDataBooleanInRegistry(Key(), u"XLDAPAllowAnonymousFallback", false, false, true);
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  std::vector<FAX_RECIPIENT> found;
  EXPECT_FALSE(book.SearchLDAPPhonebook(u"Bert", found));
  EXPECT_FALSE(book.IsLDAPConnectionUp());
}

// A server that takes connections and never answers; closed with the object.
struct SilentServer {
  SilentServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, 4) == 0;
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~SilentServer() {
    for (int fd : queued) close(fd);
    close(listener);
  }
  /// Fills the queue of connections not yet taken, so that a further connection is not even
  /// answered: its connect stalls.
  void StallConnects() {
    listen(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    for (int i = 0; i < 3; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      queued.push_back(fd);
    }
  }
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  bool bound = false;
  long port = 0;
  std::vector<int> queued;
};

TEST_F(LDAPPhonebookTest, SilentServerFailsWithinItsDeadline) {
  SilentServer silent;
  ASSERT_TRUE(silent.bound);
  Store(u"XLDAPPriPort", silent.port);
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  auto start = std::chrono::steady_clock::now();
  std::vector<FAX_RECIPIENT> found;
  EXPECT_FALSE(book.SearchLDAPPhonebook(u"a", found));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
}

// A caller that stops waiting for a stalled server is not held: the object's end abandons the
// search, and its worker ends within the wait the caller gave it.
TEST_F(LDAPPhonebookTest, AStalledSearchIsAbandonedWithinTheCallersWait) {
  SilentServer silent, backup;
  ASSERT_TRUE(silent.bound && backup.bound);
  Store(u"XLDAPPriPort", silent.port);
  // The backup does not even take connections: an abandoned search goes on to no further server.
  backup.StallConnects();
  Store(u"XLDAPBackIP", u"127.0.0.1");
  Store(u"XLDAPBackPort", backup.port);
  auto book = std::make_unique<LDAPPhonebook>(u"Fax", u"IP_10.0.0.5");
  book->StartSearch(u"a");
  std::vector<FAX_RECIPIENT> found;
  bool succeeded = true;
  EXPECT_FALSE(book->WaitForSearch(2000, found, succeeded));
  // A new search (the user typed on) abandons the stalled one at once.
  auto start = std::chrono::steady_clock::now();
  book->StartSearch(u"ab");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_FALSE(book->WaitForSearch(500, found, succeeded));
  auto const stopped = std::chrono::steady_clock::now();
  book.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(2000));

  // A search started again after an abandoned one still finds the people of a server that answers.
  Store(u"XLDAPPriPort", server_->Port());
  Store(u"XLDAPBackIP", u"");
  LDAPPhonebook again(u"Fax", u"IP_10.0.0.5");
  again.StartSearch(u"an");
  ASSERT_TRUE(again.WaitForSearch(30000, found, succeeded));
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(found.size(), 3u);
}

// The printer's own server, which gets the user's bind, stalls: the caller is not held past its
// wait either.
TEST_F(LDAPPhonebookTest, AStalledServerOfThePrintersOwnIsAbandonedToo) {
  SilentServer silent;
  ASSERT_TRUE(silent.bound);
  tlm::testing::DriverTestPrinter printer(root_, u"Fax", {u"Talmo Test Driver"});
  printer.SetString(u"PrinterDriverData", u"XLDAPPriIP", u"127.0.0.1");
  Store(u"XLDAPPriPort", silent.port);
  auto book = std::make_unique<LDAPPhonebook>(u"Fax", u"IP_10.0.0.5");
  book->StartSearch(u"a");
  std::vector<FAX_RECIPIENT> found;
  bool succeeded = true;
  EXPECT_FALSE(book->WaitForSearch(2000, found, succeeded));
  auto const stopped = std::chrono::steady_clock::now();
  book.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(2000));
}

TEST_F(LDAPPhonebookTest, SearchRunsOnTheWorkerThread) {
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.5");
  book.StartSearch(u"an");
  std::vector<FAX_RECIPIENT> found;
  bool succeeded = false;
  ASSERT_TRUE(book.WaitForSearch(30000, found, succeeded));
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(found.size(), 3u);
  book.StartSearch(u"zz");  // a second one while the object is alive; the destructor waits for it
}

}  // namespace
