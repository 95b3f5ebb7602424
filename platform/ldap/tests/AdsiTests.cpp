// Tests of ActiveDS.dll against a real slapd: binding by path, the root's default naming
// context, row-by-row searches across pages, typed columns and the errors of bad binds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SlapdServer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/adsi.h"
#include "tlmwin/kernel.h"

using tlm::platform::HostProfile;

namespace {

// Opens directory objects through the entry points that ActiveDS.dll exports and compares what
// comes back with a small directory built here. One slapd serves the whole suite, while the
// library is loaded and the profile's server set anew for each test. The paths name no server, so
// each open depends on the profile entry that SetUp writes first. What a test gets back it also
// gives back: columns, names, search handles and the object itself.
class AdsiTest : public ::testing::Test {
 protected:
  // Leaves server_ null when slapd is not available, which SetUp then turns into a skip.
  static void SetUpTestSuite() {
    if (!tlm::testing::SlapdServer::Available()) return;
    std::string ldif =
        "dn: cn=Sales,dc=example,dc=test\nobjectClass: group\ncn: Sales\nsAMAccountName: Sales\n"
        "objectSid:: AQUAAAAAAAUVAAAAAQAAAA==\n\n";
    // 23 is no multiple of the page size 5 used below, so the walk takes four full pages and a
    // last one of 3.
    for (int i = 0; i < 23; ++i)
      ldif += "dn: cn=u" + std::to_string(i) + ",dc=example,dc=test\nobjectClass: user\ncn: u" + std::to_string(i) +
              "\nmemberOf: cn=Sales,dc=example,dc=test\n\n";
    server_ = new tlm::testing::SlapdServer(ldif);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "slapd is not installed";
    HostProfile::Set("directory", "server", server_->Uri());
    library_ = LoadLibraryW(u"ActiveDS.dll");
    ASSERT_NE(library_, nullptr);
    // The step through void (*)() keeps compilers from warning about a cast between unrelated
    // function types.
    open_ = reinterpret_cast<ADsOpenObjectFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library_, "ADsOpenObject")));
    free_ = reinterpret_cast<FreeADsMemFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library_, "FreeADsMem")));
    ASSERT_NE(open_, nullptr);
    ASSERT_NE(free_, nullptr);
  }
  // Runs after a skipped or failed SetUp too, when library_ may still be null.
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }

  tlm::testing::TempRoot root_;
  HMODULE library_ = nullptr;
  ADsOpenObjectFunction open_ = nullptr;
  FreeADsMemFunction free_ = nullptr;
  static tlm::testing::SlapdServer* server_;
};

tlm::testing::SlapdServer* AdsiTest::server_ = nullptr;

// Get fills the VARIANT with a string that VariantClear frees; the name passed in stays the test's
// own to free.
TEST_F(AdsiTest, RootDseNamesTheDefaultContext) {
  IADs* root = nullptr;
  ASSERT_EQ(open_(u"LDAP://rootDSE", nullptr, nullptr, ADS_SECURE_AUTHENTICATION, IID_IADs,
                  reinterpret_cast<void**>(&root)),
            S_OK);
  VARIANT v;
  BSTR name = SysAllocString(u"defaultNamingContext");
  ASSERT_EQ(root->Get(name, &v), S_OK);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(v.bstrVal), u"dc=example,dc=test");
  VariantClear(&v);
  SysFreeString(name);
  root->Release();
}

TEST_F(AdsiTest, PagedSearchWalksEveryRowWithTypedColumns) {
  IDirectorySearch* search = nullptr;
  ASSERT_EQ(open_(u"LDAP://dc=example,dc=test", nullptr, nullptr, ADS_SECURE_AUTHENTICATION, IID_IDirectorySearch,
                  reinterpret_cast<void**>(&search)),
            S_OK);
  ADS_SEARCHPREF_INFO pref{};
  pref.dwSearchPref = ADS_SEARCHPREF_PAGESIZE;
  pref.vValue.dwType = ADSTYPE_INTEGER;
  pref.vValue.Integer = 5;
  ASSERT_EQ(search->SetSearchPreference(&pref, 1), S_OK);
  LPWSTR attrs[] = {const_cast<LPWSTR>(u"memberOf"), const_cast<LPWSTR>(u"cn")};
  ADS_SEARCH_HANDLE h = nullptr;
  ASSERT_EQ(search->ExecuteSearch(const_cast<LPWSTR>(u"(objectClass=user)"), attrs, 2, &h), S_OK);
  int rows = 0;
  // S_ADS_NOMORE_ROWS is itself a success code, so the loop must compare with S_OK; a SUCCEEDED
  // test would not stop at the end.
  for (HRESULT hr = search->GetFirstRow(h); hr == S_OK; hr = search->GetNextRow(h)) {
    ++rows;
    ADS_SEARCH_COLUMN column;
    // The column was requested as memberOf: the lookup ignores case.
    ASSERT_EQ(search->GetColumn(h, const_cast<LPWSTR>(u"MEMBEROF"), &column), S_OK);
    EXPECT_EQ(column.dwADsType, ADSTYPE_DN_STRING);
    ASSERT_EQ(column.dwNumValues, 1u);
    EXPECT_EQ(std::u16string(column.pADsValues[0].DNString), u"cn=Sales,dc=example,dc=test");
    search->FreeColumn(&column);
    // objectSid was not among the two requested attributes, so there is no column to free here.
    EXPECT_EQ(search->GetColumn(h, const_cast<LPWSTR>(u"objectSid"), &column), E_ADS_COLUMN_NOT_SET);
    int names = 0;
    LPWSTR name = nullptr;
    // Finding two names on every row also shows that the name walk starts afresh with each row.
    while (search->GetNextColumnName(h, &name) == S_OK) {
      ++names;
      free_(name);
    }
    EXPECT_EQ(names, 2);
  }
  EXPECT_EQ(rows, 23);  // five pages
  search->CloseSearchHandle(h);

  // A count of all ones with a null list asks for every attribute, so objectSid now has a column.
  ASSERT_EQ(search->ExecuteSearch(const_cast<LPWSTR>(u"(cn=Sales)"), nullptr, 0xFFFFFFFFu, &h), S_OK);
  ASSERT_EQ(search->GetFirstRow(h), S_OK);
  ADS_SEARCH_COLUMN sid;
  ASSERT_EQ(search->GetColumn(h, const_cast<LPWSTR>(u"objectSid"), &sid), S_OK);
  EXPECT_EQ(sid.dwADsType, ADSTYPE_OCTET_STRING);
  EXPECT_EQ(sid.pADsValues[0].OctetString.dwLength, 16u);
  search->FreeColumn(&sid);
  EXPECT_EQ(search->GetNextRow(h), S_ADS_NOMORE_ROWS);
  search->CloseSearchHandle(h);
  search->Release();
}

TEST_F(AdsiTest, BindFailuresAnswerErrors) {
  void* object = nullptr;
  EXPECT_EQ(open_(u"http://x", nullptr, nullptr, 0, IID_IADs, &object), E_ADS_BAD_PATHNAME);
  EXPECT_TRUE(FAILED(open_(u"LDAP://cn=nobody,dc=example,dc=test", nullptr, nullptr, ADS_SECURE_AUTHENTICATION,
                           IID_IDirectorySearch, &object)));
  EXPECT_EQ(object, nullptr);
  // Replaces the address that SetUp wrote; the next test's SetUp writes the real one again.
  HostProfile::Set("directory", "server", "ldap://127.0.0.1:1");
  EXPECT_EQ(open_(u"LDAP://rootDSE", nullptr, nullptr, ADS_SECURE_AUTHENTICATION, IID_IADs, &object),
            TLM_HR(0x8007203A));
}

}  // namespace
