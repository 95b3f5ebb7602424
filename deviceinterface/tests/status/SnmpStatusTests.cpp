// Tests of the SNMP status helper against Debian's snmpd on 127.0.0.1 (the agent's objects set by
// "override" lines per scenario): the alert table of each family, the Host Resources summary and
// error bits, the toner rules, both tray readings over more than nine inputs, the language table,
// the directory data, a stop during a cycle and a device going silent and back.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../communications/commdll/tests/SnmpdPeer.h"
#include "CriticalResource.h"
#include "DeviceStatusSNMP.h"
#include "SnmpAgentObjects.h"
#include "StatusModel.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/SystemRoot.h"

namespace status_tests {
namespace {

using namespace std::chrono_literals;
using tlm::platform::HostProfile;

constexpr char kCommunity[] = "tlmsecret";

// The product data the readings ask for, as the test sets it.
struct Product {
  int family = 8431;
  std::u16string uniqueId = u"QKAX";
  double platform = 0.0;
  std::u16string tonerRule = u"ColorKCMY_Order";
};

class TestSnmpStatus : public DeviceStatusSNMP {
 public:
  TestSnmpStatus(Product product, char16_t const* community = u"tlmsecret", std::uint64_t owner = 2)
      : DeviceStatusSNMP(nullptr, CXString(u"Model 5"), CXString(community), owner), m_product(std::move(product)) {
    SetStatusFamily();  // as every Update begins; the tests also call the readings alone
  }

  /// One cycle as the download thread and the model's thread run it.
  bool Cycle() {
    bool ok = Update();
    {
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_updateSucceeded = ok;
    }
    return UpdateDataModelWithBidiInfo();
  }
  std::int32_t LanguageIndexRead() {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    return m_languageIndex;
  }
  using ThreadedBidi::SignalStopEvent;

 protected:
  CXString GetProductInfo(CXString const& key) override {
    return key == CXString(u"TONERTYPE") ? CXString(m_product.tonerRule.c_str()) : CXString();
  }
  int GetProductControllerFamily() override { return m_product.family; }
  CXString GetProductUniqueId() override { return CXString(m_product.uniqueId.c_str()); }
  double GetProductPlatformVersion() override { return m_product.platform; }

 private:
  Product m_product;
};

std::vector<std::string> Alerts(DeviceStatus& status) {
  std::vector<std::string> out;
  for (DeviceStatus::_AlertInfo const& a : status.GetAlerts())
    out.push_back(std::to_string(a.alertValue) + " " + Utf8(a.detailedText) + " " + Utf8(a.uri));
  return out;
}

class SnmpStatusTest : public ::testing::Test {
 protected:
  SnmpStatusTest()
      : printer(u"Snmp Status Printer", u"Snmp Status Driver"),
        product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString()) {}
  void SetUp() override {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  }
  /// A new agent with these objects (the previous one stops first).
  void Agent(std::string const& lines) {
    snmpd.reset();
    int const port = tlm::testing::StartOnFreeUdpPort(0, [&](int free, std::string const&) {
      HostProfile::Set("network", "ports", "161:" + std::to_string(free));
      snmpd = std::make_unique<tlm::testing::Snmpd>(root.Path() / ("snmpd" + std::to_string(++agents)),
                                                    "127.0.0.1", free,
                                                    std::string("rocommunity ") + kCommunity + "\n" + lines);
      return snmpd->WaitReady(std::string("-v1 -c ") + kCommunity);
    });
    ASSERT_NE(port, 0) << "snmpd did not start in five attempts";
  }
  /// The helper bound to the device address (initialised without a download).
  std::unique_ptr<TestSnmpStatus> Helper(Product p = {}, std::uint64_t owner = 2) {
    auto helper = std::make_unique<TestSnmpStatus>(std::move(p), u"tlmsecret", owner);
    helper->Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(u"127.0.0.1"), &product);
    return helper;
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  ProductData product;
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
  int agents = 0;
};

// The three conversions of device texts; the rule that decides is noted where it is not plain.
TEST(SnmpStatusConversions, TrayNamesTypesAndColours) {
  tlm::testing::TempRoot root;
  Product cavrel;
  cavrel.uniqueId = u"QKAB";
  TestSnmpStatus helper(cavrel);
  struct Case {
    char16_t const* text;
    LONG expected;
  };
  Case const trays[] = {
      {u"Tray 2", 7154},        {u"Feeder 1 Tray3", 9452},  // a feeder of a numbered tray
      {u"Feeder 3 Tray1", 5001}, {u"Feeder 2", 9481},       {u"Envelope Feeder", 7125},
      {u"MP Tray", 7151},       {u"Tray 1 (Bypass)", 7151}, {u"TRAY 4", 7156}, {u"Inserter B", 9489},
      {u"Inserter A Tray2", 9459}, {u"Tray9", 7161},        {u"feeder8", 9487}, {u"", 5001}, {u"Drawer", 5001},
  };
  for (Case const& c : trays) EXPECT_EQ(helper.ConvertSNMPTrayIdToTrayId(CXString(c.text)), c.expected) << Utf8(CXString(c.text));
  Case const types[] = {
      {u"plain", 6800},    {u"CardStock", 6822},  // one of the seven products
      {u"Unknown", 5001},  {u"Custom Type 3", 6842}, {u"custom7", 6846}, {u"Custom 8", 5001},
      {u"customPaper()", 6840}, {u"Tabs", 6803},  {u"coated", 6820},  {u"Heavyweight", 6823}, {u"", 5001},
  };
  for (Case const& c : types) EXPECT_EQ(helper.ConvertSNMPTypeToTrayType(CXString(c.text)), c.expected) << Utf8(CXString(c.text));
  Product other;
  other.uniqueId = u"QKAE";
  other.family = 8433;
  TestSnmpStatus olvarin(other);
  EXPECT_EQ(olvarin.ConvertSNMPTypeToTrayType(CXString(u"CardStock")), 6823) << "outside the seven products";
  EXPECT_EQ(olvarin.ConvertSNMPTypeToTrayType(CXString(u"Tabs")), 6802);
  EXPECT_EQ(olvarin.ConvertSNMPTypeToTrayType(CXString(u"coated")), 6856);
  Case const colours[] = {{u"White", 6751}, {u"TRANSPARENT", 6750}, {u"custom4", 6767}, {u"teal", 5001}, {u"", 5001}};
  for (Case const& c : colours) EXPECT_EQ(helper.ConvertSNMPColorToTrayColor(CXString(c.text)), c.expected) << Utf8(CXString(c.text));
}


// The alert table of the Printer MIB (every family but 8430) and the Host Resources summary.
TEST_F(SnmpStatusTest, PrinterMibAlertsAndTheHostResourcesSummary) {
  struct Case {
    char const* what;
    std::string objects;
    std::vector<std::string> expected;
  } const cases[] = {
      {"a critical row: no summary",
       PrtAlert(1, 3, "Paper jam") + PrtAlert(2, 4, "Toner low") + PrtAlert(3, 1, "Sleeping") + HostResources(2, 3, 'R'),
       {"9940 Paper jam ", "9941 Toner low ", "9942 Sleeping "}},
      {"rows of severity 1 and 2: the summary and one alert per error bit",
       PrtAlert(4, 1, "Warming up") + PrtAlert(12, 2, "Ready") + HostResources(3, 4, 'R'),  // 0x52: 0x40 0x10 0x02
       {"9942 Warming up ", "9942 Ready ", "9941  ", "9941  ", "9940  ", "9941  "}},
      {"no alert table: down", HostResources(5, 1, '@'), {"9940  ", "9941  "}},
      {"unknown and printing stopped", HostResources(1, 6, 'L'),  // 0x4C: 0x40 0x08 0x04
       {"9940  ", "9941  ", "9940  ", "9940  "}},
      {"a second device's table (index 2) is not the printer's", PrtAlert(1, 3, "Elsewhere", 2) + HostResources(2, 1, ' '),
       {"9942  "}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Agent(c.objects);
    auto helper = Helper();
    std::vector<DeviceStatus::_AlertInfo> alerts;
    ASSERT_TRUE(helper->GetCavrelMorvaneStatus(alerts));
    EXPECT_TRUE(helper->UpdateStatusString());
    EXPECT_EQ(Alerts(*helper), c.expected);
  }
}

// Family 8430: the language table (an index is the whole number after the last dot), the alert
// rows by kind with their localized texts (UTF-8 read back exactly) and URIs.
TEST_F(SnmpStatusTest, PendraAlertsAndTheLanguageTable) {
  std::string languages;
  char const* codes[] = {"JA", "FR", "IT", "ES", "PT", "NL", "SV", "DA", "NO", "FI", "EN", "DE"};
  for (int i = 0; i < 12; ++i) languages += Str(A(".8.51.4.1.1.5.1.") + std::to_string(i + 1), codes[i]);
  auto text = [](int row, int language, std::string const& value) {
    return Str(A(".8.51.16.2.1.3.15.") + A(".8.53.17.2.1.10.1.") + std::to_string(row) + "." + std::to_string(language),
               value);
  };
  std::string const utf8 = "Papier \xC3\xA9puis\xC3\xA9 \xE2\x80\x94 bac 2";  // "Papier épuisé — bac 2"
  std::string const alerts = Int(A(".8.53.17.2.1.3.1.1"), 8) + Int(A(".8.53.17.2.1.3.1.2"), 2) +
                             Int(A(".8.53.17.2.1.3.1.3"), 5) + Int(A(".8.53.17.2.1.3.1.14"), 8) +
                             text(1, 11, utf8) + text(1, 1, "wrong language") + text(2, 11, "Toner low") +
                             text(14, 11, "Door open") + Str(A(".8.53.17.2.1.11.1.1"), "http://device/tray2") + Str(A(".8.53.17.2.1.11.1.2"), "") +
                             Str(A(".8.53.17.2.1.11.1.14"), "http://device/door");
  Agent(languages + alerts);
  Product pendra;
  pendra.family = 8430;
  auto helper = Helper(pendra);
  ASSERT_TRUE(helper->UpdateStatusString());
  EXPECT_EQ(helper->LanguageIndexRead(), 11) << "EN at row 11, not its last digit";
  EXPECT_EQ(Alerts(*helper), (std::vector<std::string>{"9940 " + utf8 + " http://device/tray2", "9941 Toner low ",
                                                       "9942  ", "9940 Door open http://device/door"}));

  // No alert rows: one informational alert whose URI is "blank".
  Agent(languages);
  auto empty = Helper(pendra);
  ASSERT_TRUE(empty->UpdateStatusString());
  EXPECT_EQ(Alerts(*empty), std::vector<std::string>{"9942  blank"});
  EXPECT_EQ(empty->LanguageIndexRead(), 11);
}


// Black, yellow, cyan, magenta by each toner-order rule, from the marker supplies table.
TEST_F(SnmpStatusTest, TonerLevelsByRule) {
  Agent(Supply(1, 200, 150) + Supply(2, 100, 10) + Supply(3, 400, -2) + Supply(4, 300, 100) + Supply(5, 0, 7));
  struct Case {
    char16_t const* rule;
    bool answer;
    std::vector<std::int32_t> levels;  // black, yellow, cyan, magenta
  } const cases[] = {
      {u"MonoSingleBlack", true, {75, -1, -1, -1}},
      {u"SpecialCaseMonoDoubleBlack", true, {14, -1, -1, -1}},  // (-2 + 100) * 100 / 700
      {u"ColorKKCMY_Order", true, {53, -1, 0, 33}},             // 160/300; yellow's capacity 0 leaves it
      {u"ColorKCMY_Order", true, {75, 33, 10, 0}},
      {u"ColorKYMC_Order", true, {75, 10, 33, 0}},              // supply 2 is yellow, 4 cyan
      {u"ColorOnOff", true, {5001, 5001, 5001, 5001}},  // no level of -3 or 0
      {u"MonoOnOff", true, {5001, -1, -1, -1}},
      {u"StatusButNoToner", true, {-1, -1, -1, -1}},
      {u"NoMoreStatus", false, {-1, -1, -1, -1}},
      {u"", false, {-1, -1, -1, -1}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(Utf8(CXString(c.rule)));
    Product p;
    p.tonerRule = c.rule;
    auto helper = Helper(p);
    EXPECT_EQ(helper->UpdateTonerLevels(), c.answer);
    EXPECT_EQ(helper->GetColorantLevels(), c.levels);
  }
}

// A supply whose level is -2 reads as 0 on every update; a changed level sets the update pending.
TEST_F(SnmpStatusTest, TonerLevelsOnEveryUpdate) {
  Agent(Supply(1, 100, -2) + Supply(2, 100, 50) + Supply(3, 100, 60) + Supply(4, 100, 70));
  auto helper = Helper();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(helper->UpdateTonerLevels());
    EXPECT_EQ(helper->GetColorantLevels(), (std::vector<std::int32_t>{0, 70, 50, 60}));
  }
}


// Twelve inputs: rows 10 to 12 are ".10" to ".12", not a character after "9".
TEST_F(SnmpStatusTest, CavrelTraysOverMoreThanNineInputs) {
  std::string rows;
  char const* names[] = {"Tray 1", "Tray 2", "Tray 3", "Tray 4", "Tray 5", "Tray 6",
                         "Tray 7", "Tray 8", "Tray 9", "Bypass Tray", "Feeder 1", "Unnamed"};
  for (int i = 0; i < 12; ++i)
    rows += InputRow(i + 1, names[i], i == 1 ? 19 : 0, i == 2 ? 0 : i == 5 ? 10 : 50 + i, 100, i == 3 ? "Transparency" : "Plain", 3,
                     85000, 110000, i == 4 ? "blue" : "white", 75);
  Agent(rows);
  Product cavrel;
  auto helper = Helper(cavrel);
  std::vector<DeviceStatus::_TrayState> trays;
  ASSERT_TRUE(helper->GetCavrel4TrayStatus(trays));
  ASSERT_EQ(trays.size(), 11u) << "the unnamed input converts to no tray and is left out";
  std::vector<LONG> ids;
  for (auto const& t : trays) ids.push_back(t.trayId);
  EXPECT_EQ(ids, (std::vector<LONG>{7153, 7154, 7155, 7156, 7157, 7158, 7159, 7160, 7161, 7151, 9480}));
  EXPECT_EQ(trays[0].status, 7569);
  EXPECT_EQ(trays[0].level, 50);
  EXPECT_EQ(trays[5].status, 7564) << "a level from 1 to 14 is low";
  EXPECT_EQ(trays[1].status, 7567) << "status 19 is not ready for family 8431";
  EXPECT_EQ(trays[2].status, 7561);
  EXPECT_EQ(trays[3].mediaType, 6801);
  EXPECT_EQ(trays[4].color, 6754);
  EXPECT_EQ(trays[0].unitFlag, 1);
  EXPECT_EQ(trays[0].xDimension, 85000);
  EXPECT_EQ(trays[0].weight, 0) << "the weight is read for family 8432 only";
  EXPECT_TRUE(trays[0].name.IsEmpty());

  Product morvane;
  morvane.family = 8432;
  auto second = Helper(morvane);
  ASSERT_TRUE(second->UpdateTrayStatus());
  std::vector<DeviceStatus::_TrayState> read = second->GetTrays();
  ASSERT_EQ(read.size(), 11u);
  EXPECT_EQ(read[1].status, 7569) << "status 19 is ready for family 8432";
  EXPECT_EQ(read[0].weight, 75);
  EXPECT_EQ(Utf8(read[0].name), "Plain");
}

TEST_F(SnmpStatusTest, PendraTraysOverMoreThanNineInputs) {
  std::string rows;
  for (int i = 1; i <= 10; ++i) {
    int status = i == 2 ? 20 : i == 5 ? 9 : 0;
    int level = i == 3 ? 50 : i == 4 ? 0 : 80;
    rows += InputRow(i, "Tray " + std::to_string(i == 10 ? 9 : i), status, level, 100, i == 6 ? "Unknown" : "Plain",
                     i == 7 ? 4 : 3, i == 8 ? -3 : 85000, i == 8 ? -3 : 110000);
  }
  Agent(rows);
  Product pendra;
  pendra.family = 8430;
  auto helper = Helper(pendra);
  std::vector<DeviceStatus::_TrayState> trays;
  ASSERT_TRUE(helper->GetVelmoorTrayStatus(trays));
  ASSERT_EQ(trays.size(), 10u);
  struct Expected {
    LONG status;
    int level;
  } const expected[] = {{7569, -3}, {7567, 0}, {7564, -5}, {7561, 0}, {7567, 0},
                        {7569, -3}, {7569, -3}, {7569, -3}, {7569, -3}, {7569, -3}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(trays[i].status, expected[i].status);
    EXPECT_EQ(trays[i].level, expected[i].level);
  }
  EXPECT_EQ(trays[9].trayId, 7161) << "row 10 was read";
  EXPECT_TRUE(trays[5].name.IsEmpty()) << "Unknown leaves the text empty";
  EXPECT_EQ(trays[5].mediaType, 5001);
  EXPECT_EQ(trays[6].unitFlag, 0);
  EXPECT_EQ(trays[7].mediaSize, 5001);
  EXPECT_EQ(trays[0].mediaSize, 6430);

  // No input answers: the reading fails and the stored trays stay.
  Agent("");
  EXPECT_FALSE(helper->GetVelmoorTrayStatus(trays));
}

// The directory settings of a server kind Exchange, with the fax device's memory.
TEST_F(SnmpStatusTest, DirectoryServerData) {
  Agent(DirectoryServerObjects());
  auto helper = Helper();
  ASSERT_TRUE(helper->GetLDAPServerData());
  DeviceStatus::_LDAPServerData d = helper->GetLDAPServerRecord();
  EXPECT_TRUE(helper->IsDirectoryDataFetched());
  EXPECT_EQ(d.serverKind, 4);
  EXPECT_EQ(Utf8(d.primaryAddress), "10.1.2.3");
  EXPECT_EQ(d.primaryPort, 389);
  EXPECT_EQ(Utf8(d.backupAddress), "0.0.0.0");
  EXPECT_EQ(d.backupPort, 0);
  EXPECT_EQ(d.serverFlags, 1 + 4) << "primary address and host; no backup address";
  EXPECT_EQ(Utf8(d.primaryHost), "ldap.example");
  EXPECT_EQ(Utf8(d.searchRoot), "dc=example,dc=com");
  EXPECT_EQ(Utf8(d.emailAttribute), "mail");
  EXPECT_EQ(Utf8(d.loginNameAttribute), "sAMAccountName");
  EXPECT_EQ(Utf8(d.phoneAttribute), "telephoneNumber");
  EXPECT_EQ(Utf8(d.nameAttribute), "cn");
  EXPECT_EQ(Utf8(d.faxNumberAttribute), "facsimileTelephoneNumber");
  EXPECT_EQ(d.lanFaxMemory, 3);

  Product pendra;
  pendra.family = 8430;
  EXPECT_FALSE(Helper(pendra)->GetLDAPServerData());
}

// The saved-job disk by family and by the device's integer.
TEST_F(SnmpStatusTest, SavedJobDisk) {
  Agent(Int(A(".8.74.6.2.1.7.22.600.348.1"), 2));
  struct Case {
    int family;
    LONG expected;
  } const cases[] = {{8430, 8322}, {8432, 5001}, {8433, 5001}, {8431, 8321}, {8434, 8321}};
  for (Case const& c : cases) {
    Product p;
    p.family = c.family;
    auto helper = Helper(p);
    helper->UpdateSavedJobAbilities();
    EXPECT_EQ(helper->GetSavedJobDiskValue(), c.expected) << c.family;
  }
}

// The full cycle: without bit 1 only the saved-job disk is read; "QAB" never asks the device.
TEST_F(SnmpStatusTest, UpdateCycleByOwnerArgumentAndProduct) {
  Agent(PrtAlert(1, 3, "Paper jam") + Supplies(50) + InputRow(1, "Tray 1", 0, 50, 100, "Plain", 3, 85000, 110000));
  auto full = Helper();
  EXPECT_TRUE(full->Update());
  EXPECT_EQ(full->GetAlerts().size(), 1u);
  auto disk = Helper(Product{}, 0);
  EXPECT_TRUE(disk->Update());
  EXPECT_TRUE(disk->GetAlerts().empty());
  EXPECT_EQ(disk->GetSavedJobDiskValue(), 5001) << "no disk object: unspecified";
  Product qab;
  qab.uniqueId = u"QAB";
  auto refused = Helper(qab);
  std::uint32_t const before = refused->GetRequestCount();
  EXPECT_FALSE(refused->Update());
  EXPECT_EQ(refused->GetRequestCount(), before);
}

// A stop during a cycle against a device that never answers ends it at once.
TEST_F(SnmpStatusTest, AStopDuringACycleEndsIt) {
  tlm::testing::UdpPeer silent;
  HostProfile::Set("network", "ports", "161:" + std::to_string(silent.Port()));
  auto helper = Helper();
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    helper->SignalStopEvent();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(helper->Update());
  auto took = std::chrono::steady_clock::now() - start;
  stopper.join();
  EXPECT_LT(took, 3s);
}

// A device going silent turns feature 421 disconnected, and its answers turn it back.
TEST_F(SnmpStatusTest, ASilentDeviceTurnsDisconnectedAndBack) {
  Agent(PrtAlert(1, 4, "Toner low") + Supplies(40) + InputRow(1, "Tray 2", 0, 50, 100, "Plain", 3, 85000, 110000));
  auto helper = Helper();
  StatusModel model;
  model.Populate(*helper);
  helper->UpdateDataModel(&model.Model(), nullptr);
  ASSERT_TRUE(helper->Cycle());
  Written w = model.Read();
  EXPECT_EQ(w.connection, kConnected);
  EXPECT_EQ(w.alerts, std::vector<std::string>{"9941 Toner low "});
  ASSERT_EQ(w.trays.size(), 1u);
  EXPECT_EQ(w.trays[0][0], 7154);
  int port = tlm::testing::FreeUdpPort();
  snmpd.reset();
  HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  // Every reading now waits out each SNMP version's time limit (about 70 s in all): the worker's
  // cost of a silent device, never the model's.
  ASSERT_TRUE(helper->Cycle());
  EXPECT_EQ(model.Read().connection, kDisconnected);
  Agent(PrtAlert(1, 3, "Paper jam") + Supplies(40) + InputRow(1, "Tray 2", 0, 50, 100, "Plain", 3, 85000, 110000));
  ASSERT_TRUE(helper->Cycle());
  w = model.Read();
  EXPECT_EQ(w.connection, kConnected);
  EXPECT_EQ(w.alerts, std::vector<std::string>{"9940 Paper jam "});
  EXPECT_EQ(model.Completions(), 2);
}

}  // namespace
}  // namespace status_tests
