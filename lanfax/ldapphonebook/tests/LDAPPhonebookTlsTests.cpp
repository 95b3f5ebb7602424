// Tests of LDAPPhonebook over TLS against a slapd with a self-signed certificate: the server's
// certificate is verified, so an untrusted one is refused (whatever the environment asks of the
// directory library) and a trusted one connects; the logged-on user's bind goes only to a server
// of the printer's own settings, never to one only the device names.
#include <gtest/gtest.h>

#include "DriverTestPrinter.h"
#include "LDAPPhonebook.h"
#include "RunSelfAs.h"
#include "SlapdServer.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "User.h"
#include "tlmwin/SystemRoot.h"

namespace {

CXString Key() { return TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(u"Fax", u"IP_10.0.0.6", nullptr); }

bool Finds(WCHAR const* name) {
  LDAPPhonebook book(u"Fax", u"IP_10.0.0.6");
  std::vector<FAX_RECIPIENT> found;
  return book.SearchLDAPPhonebook(name, found) && found.size() == 1;
}

constexpr char kBinder[] = "cn=binder,dc=example,dc=test";

TEST(LDAPPhonebookTlsTest, ServerCertificateIsVerified) {
  if (!tlm::testing::SlapdServer::Available() || access(tlm::testing::SlapdServer::kOpenssl, X_OK) != 0)
    GTEST_SKIP() << "slapd or openssl is not installed";
  tlm::testing::TempRoot root;
  tlm::testing::SlapdServer server(
      "dn: cn=Bert,dc=example,dc=test\nobjectClass: organizationalPerson\ncn: Bert\nsn: Bert\n\n"
      "dn: cn=binder,dc=example,dc=test\nobjectClass: person\ncn: binder\nsn: binder\nuserPassword: s3cret\n\n",
      true);
  // The logged-on user's bind is the profile's simple bind, with the right password.
  using tlm::platform::HostProfile;
  HostProfile::Set("directory", "integrated_bind", "simple");
  HostProfile::Set("directory", "bind_dn", kBinder);
  HostProfile::Set("directory", "bind_password_protected", tlm::testing::SealedProfilePassword("s3cret"));
  User user(u"PrinterDriver");
  user.StoreUserDataStringInRegistry(Key(), u"XLDAPPriIP", false, u"127.0.0.1", true);
  user.StoreUserDataLongInRegistry(Key(), u"XLDAPPriPort", false, server.Port(), true);
  user.StoreUserDataStringInRegistry(Key(), u"XLDAPDirRoot", false, u"dc=example,dc=test", true);
  user.StoreUserDataStringInRegistry(Key(), u"XLDAPAttribName", false, u"cn", true);
  user.StoreUserDataBooleanInRegistry(Key(), u"XLDAPUseTLS", false, true, true);
  EXPECT_FALSE(Finds(u"Bert"));  // a certificate no authority of the machine signed
  // A user's environment that turns the directory library's check off or down leaves it on: the
  // same server is still refused.
  for (char const* reqcert : {"LDAPTLS_REQCERT=never", "LDAPTLS_REQCERT=allow", "LDAPTLS_REQCERT=try"})
    EXPECT_EQ(tlm::testing::RunSelfAs("ldaptls", "LDAPPhonebookTlsChild.UntrustedServerIsRefused", {reqcert}), 0)
        << reqcert;
  EXPECT_TRUE(server.BindRequests().empty());  // the handshake failed before any request
  // A process that trusts the server's certificate (the directory library reads its authorities
  // once per process) finds the person over TLS.
  EXPECT_EQ(tlm::testing::RunSelfAs("ldaptls", "LDAPPhonebookTlsChild.TrustedServerIsSearched",
                                    {"LDAPTLS_CACERT=" + server.CaFile()}),
            0);
  // That server is named only by the device's answer (the per-user values): it is searched, and
  // sees no bind request at all, so neither the password nor the user's name reach it.
  EXPECT_EQ(server.BindRequests(), std::vector<std::string>{});
  // Once the printer's own settings name it, the user's bind goes to it.
  tlm::testing::DriverTestPrinter printer(root, u"Fax", {u"Talmo Test Driver"});
  printer.SetString(u"PrinterDriverData", u"XLDAPPriIP", u"127.0.0.1");
  EXPECT_EQ(tlm::testing::RunSelfAs("ldaptls", "LDAPPhonebookTlsChild.TrustedServerIsSearched",
                                    {"LDAPTLS_CACERT=" + server.CaFile()}),
            0);
  auto binds = server.BindRequests();
  ASSERT_EQ(binds.size(), 1u);
  EXPECT_NE(binds[0].find(std::string("dn=\"") + kBinder + "\""), std::string::npos) << binds[0];
}

TEST(LDAPPhonebookTlsChild, TrustedServerIsSearched) { EXPECT_TRUE(Finds(u"Bert")); }
TEST(LDAPPhonebookTlsChild, UntrustedServerIsRefused) { EXPECT_FALSE(Finds(u"Bert")); }

}  // namespace
