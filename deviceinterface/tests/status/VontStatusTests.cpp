// Tests of the VONT status helper against nginx on 127.0.0.1: answers differing only in their
// creation time cause no update, the directory data read once, every pasted query value one
// percent-encoded value in the server's log, and what an unreachable or foreign answer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <fstream>
#include <string>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "CriticalResource.h"
#include "DeviceStatusVONT.h"
#include "StatusModel.h"
#include "VcdlTranslator.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::HostProfile;

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }
ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}

std::string StatusDocument(std::string const& created, std::string const& alert) {
  return "<?xml version=\"1.0\"?><GetPrinterElementsResponse><printer-attributes>"
         "<date-time-at-creation syntax=\"dateTime\">" + created + "</date-time-at-creation>"
         "<alert-status-col><alert-text-detailed>" + alert + "</alert-text-detailed></alert-status-col>"
         "</printer-attributes></GetPrinterElementsResponse>";
}

class TestVont : public DeviceStatusVONT {
 public:
  TestVont() : DeviceStatusVONT(nullptr, 2) {}
  bool TakePending() {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    bool pending = m_updatePending;
    m_updatePending = false;
    return pending;
  }
};

TEST(VontStatusDocuments, OnlyTheFirstCreationTimeIsIgnored) {
  struct Case {
    std::string stored, answer;
    bool differ;
  } const cases[] = {
      {StatusDocument("2027-01-01T08:00:00", "Ready"), StatusDocument("2027-01-01T08:00:05", "Ready"), false},
      {StatusDocument("2027-01-01T08:00:00", "Ready"), StatusDocument("2027-01-01T08:00:00", "Jam!!"), true},
      {StatusDocument("2027-01-01T08:00:00", "Ready"), StatusDocument("2027-01-01T08:00:00", "Paper jam"), true},
      {"", StatusDocument("x", "y"), true},
      // Without a closing tag the texts are compared whole.
      {"<date-time-at-creation syntax=1>a", "<date-time-at-creation syntax=1>b", true},
  };
  for (Case const& c : cases)
    EXPECT_EQ(DeviceStatusVONT::DocumentsDiffer(Bytes(c.stored), Bytes(c.answer)), c.differ) << c.answer;
}

// Every value pasted into the query is one value: no name adds or replaces a parameter.
TEST(VontStatusDocuments, RequestPathsEncodeEveryValue) {
  CXString path = DeviceStatusVONT::BuildRequestPath(CXString(u"en-us"), CXString(u"a&requested-attributes=x"),
                                                     CXString(u"D\u00f6m #1"), u"ldap-col");
  EXPECT_EQ(Utf8(path),
            "get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
            "&document-format=application%2Foctet-stream&job-originating-user-name=a%26requested-attributes%3Dx"
            "&job-originating-user-domain=D%C3%B6m%20%231&requested-attributes=ldap-col");
}

class VontStatusTest : public ::testing::Test {
 protected:
  VontStatusTest()
      : printer(u"Vont Printer", u"Vont Driver"),
        product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString()) {}
  void SetUp() override {
    ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
    HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(u"127.0.0.1"), &product);
  }
  void Serve(std::string const& document) {
    std::ofstream(nginx.Document("get-printer-attributes"), std::ios::binary | std::ios::trunc) << document;
  }
  /// The server's log once it holds `lines` requests (nginx writes a line after its answer),
  /// or after two seconds.
  std::string Log(int lines) {
    std::string log;
    for (int i = 0; i < 200; ++i) {
      log = nginx.AccessLog(false);
      if (std::count(log.begin(), log.end(), '\n') >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return log;
  }
  int Requests(std::string const& part, int lines) {
    std::string log = Log(lines);
    int count = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
    return count;
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  ProductData product;
  tlm::testing::Nginx nginx{root.Path() / "nginx"};
  TestVont helper;
};

TEST_F(VontStatusTest, AnswersDifferingOnlyInCreationTimeCauseNoUpdate) {
  Serve(StatusDocument("2027-01-01T08:00:00", "Ready"));
  ASSERT_TRUE(helper.Update());
  EXPECT_TRUE(helper.TakePending());
  Serve(StatusDocument("2027-01-01T08:00:30", "Ready"));
  ASSERT_TRUE(helper.Update());
  EXPECT_FALSE(helper.TakePending());
  ByteBuffer const stored = helper.GetStatusDocument();
  EXPECT_NE(std::string(stored.begin(), stored.end()).find("08:00:00"), std::string::npos) << "the stored document stays";
  Serve(StatusDocument("2027-01-01T08:01:00", "Jam!!"));
  ASSERT_TRUE(helper.Update());
  EXPECT_TRUE(helper.TakePending());
  EXPECT_EQ(Requests("GET /get-printer-attributes?", 3), 3);
}

// An unreachable document keeps the status and answers true; a foreign answer answers false.
TEST_F(VontStatusTest, SilentOrForeignAnswers) {
  Serve(StatusDocument("2027-01-01T08:00:00", "Ready"));
  ASSERT_TRUE(helper.Update());
  std::filesystem::remove(nginx.Document("get-printer-attributes"));
  EXPECT_TRUE(helper.Update()) << "a 404 keeps the last status";
  Serve("");
  EXPECT_TRUE(helper.Update()) << "an empty answer keeps the last status";
  EXPECT_EQ(helper.GetStatusDocument().size(), StatusDocument("2027-01-01T08:00:00", "Ready").size());
  Serve("<html>login required</html>");
  EXPECT_FALSE(helper.Update());
}

// The user's domain (from the computer's name) goes out as one encoded value.
TEST_F(VontStatusTest, AHostileDomainArrivesAsOneEncodedValue) {
  HostProfile::Set("system", "computer_name", "EVIL&requested-attributes=ldap-col#");
  Serve(StatusDocument("2027-01-01T08:00:00", "Ready"));
  ASSERT_TRUE(helper.Update());
  std::string log = Log(1);
  EXPECT_EQ(Requests("requested-attributes=", 1), 1) << log;
  EXPECT_NE(log.find("EVIL%26requested-attributes%3Dldap-col%23"), std::string::npos) << log;
}

TEST_F(VontStatusTest, DirectoryDataIsReadOnce) {
  Serve("<?xml version=\"1.0\"?>\n<GetPrinterElementsResponse>\n  <printer-attributes><ldap-col>"
        "<ldap-primary-host>ldap.example</ldap-primary-host><ldap-primary-ipv4>10.1.2.3</ldap-primary-ipv4>"
        "<ldap-primary-port>389</ldap-primary-port><ldap-backup-host>backup.example</ldap-backup-host>"
        "<ldap-backup-port>636.6</ldap-backup-port><ldap-search-root>dc=example</ldap-search-root>"
        "<ldap-email-address>mail</ldap-email-address><ldap-fax-number>fax</ldap-fax-number>"
        "</ldap-col></printer-attributes></GetPrinterElementsResponse>");
  ASSERT_TRUE(helper.GetLDAPServerData());
  ASSERT_TRUE(helper.GetLDAPServerData());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a second request's line would be there
  EXPECT_EQ(Requests("requested-attributes=ldap-col", 1), 1);
  DeviceStatus::_LDAPServerData d = helper.GetLDAPServerRecord();
  EXPECT_EQ(Utf8(d.primaryHost), "ldap.example");
  EXPECT_EQ(Utf8(d.primaryAddress), "10.1.2.3");
  EXPECT_EQ(d.primaryPort, 389);
  EXPECT_EQ(Utf8(d.backupHost), "backup.example");
  EXPECT_EQ(d.backupPort, 637) << "rounded";
  EXPECT_EQ(Utf8(d.searchRoot), "dc=example");
  EXPECT_EQ(Utf8(d.emailAttribute), "mail");
  EXPECT_EQ(Utf8(d.faxNumberAttribute), "fax");

  // A document with a DTD and an external entity is read without either.
  TestVont second;
  second.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(u"127.0.0.1"), &product);
  Serve("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<GetPrinterElementsResponse><a><ldap-primary-host>&x;</ldap-primary-host></a></GetPrinterElementsResponse>");
  second.GetLDAPServerData();
  EXPECT_EQ(Utf8(second.GetLDAPServerRecord().primaryHost).find("root:"), std::string::npos);

  // Without a port or a printer-elements answer there is nothing to read.
  TestVont third;
  EXPECT_FALSE(third.GetLDAPServerData());
}

// On a device with the VONT service the downloaded document is imported into the model as a
// query answer, with the connection feature set, instead of the records being written.
class ImportingVont : public DeviceStatusVONT {
 public:
  ImportingVont() : DeviceStatusVONT(nullptr, 2) {}
  bool Take(ByteBuffer const& document) {
    {
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_statusDocument = document;
      m_updatePending = true;
      m_updateSucceeded = true;
    }
    return UpdateDataModelWithBidiInfo();
  }

 protected:
  CXString GetProductInfo(CXString const& key) override {
    return key == CXString(u"VONT_SUPPORT") ? CXString(u"1") : CXString();
  }
};

TEST(VontStatusImport, TheDocumentIsImportedAsAQueryAnswer) {
  tlm::testing::TempRoot root;
  using namespace status_tests;
  // The device's answer: a model holding two alerts, written out as a query answer.
  ImportingVont unused;
  StatusModel device;
  device.Populate(unused);
  ListOfValuesRef alerts = device.Model().GetListOfValues(Path({kAlertsCol}));
  for (char16_t const* text : {u"Paper jam", u"Toner low"}) {
    ListOfFeaturesRef item = alerts.CreateListOfFeatures();
    item.GetOptionFeature(F(kAlertSeverity)).SetValue(V(9941), true, false);
    item.GetStringFeature(F(kAlertText)).SetValue(CXString(text));
  }
  ByteBuffer answer;
  device.Model().GetVcdlTranslator(VcdlTranslator::EVCDL_QNMF)->ExportToBuffer(answer, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);

  ImportingVont helper;
  StatusModel model;
  model.Populate(helper);
  helper.UpdateDataModel(&model.Model(), nullptr);
  ASSERT_TRUE(helper.Take(answer));
  Written w = model.Read();
  EXPECT_EQ(w.connection, kConnected);
  EXPECT_EQ(w.alerts, (std::vector<std::string>{"9941 Paper jam ", "9941 Toner low "}));
  EXPECT_EQ(model.Completions(), 0) << "the records were not written";
}

}  // namespace
