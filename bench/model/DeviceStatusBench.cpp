// Benchmarks of the status helper: one SNMP status cycle against a loopback snmpd (its time and
// round trips) with in-process net-snmp making the same requests as the peer, and the writing of
// 9 trays and 20 alerts into a populated data model against writing the same values through
// feature references one by one.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <memory>
#include <string>
#include <vector>

#include "CriticalResource.h"
#include "DeviceStatusSNMP.h"
#include "PeerRatio.h"
#include "SnmpdPeer.h"
#include "StatusModel.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

namespace {

using namespace status_tests;

constexpr int kAlertRows = 5;
constexpr int kInputRows = 4;
constexpr char kAlertColumn[] = "1.3.6.1.2.1.43.18.1.1.";
constexpr char kInputColumn[] = "1.3.6.1.2.1.43.8.2.1.";

std::string Override(std::string const& oid, char const* type, std::string const& value) {
  return "override " + oid + " " + type + " " + value + "\n";
}
std::string Input(int column, int row) { return kInputColumn + std::to_string(column) + ".1." + std::to_string(row); }
std::string Alert(int column, int row) { return kAlertColumn + std::to_string(column) + ".1." + std::to_string(row); }

// A Cavrel device: five warnings, four supplies, four inputs, the saved-job disk.
std::string AgentObjects() {
  std::string lines = "rocommunity bench 127.0.0.1\n";
  for (int row = 1; row <= kAlertRows; ++row)
    lines += Override(Alert(2, row), "integer", "4") + Override(Alert(4, row), "integer", "5") +
             Override(Alert(7, row), "integer", "8") + Override(Alert(8, row), "octet_str", "\"Toner low\"");
  for (int supply = 1; supply <= 4; ++supply)
    lines += Override("1.3.6.1.2.1.43.11.1.1.8.1." + std::to_string(supply), "integer", "100") +
             Override("1.3.6.1.2.1.43.11.1.1.9.1." + std::to_string(supply), "integer", "40");
  for (int row = 1; row <= kInputRows; ++row) {
    lines += Override(Input(11, row), "integer", "0") + Override(Input(13, row), "octet_str", "\"Tray " + std::to_string(row) + "\"") +
             Override(Input(18, row), "octet_str", "\"Input\"") + Override(Input(21, row), "octet_str", "\"Plain\"") +
             Override(Input(22, row), "octet_str", "\"white\"");
    for (int column : {3, 7, 6, 9, 10, 20}) lines += Override(Input(column, row), "integer", "50");
  }
  lines += Override("1.3.6.1.4.1.51234.8.74.6.2.1.7.22.600.348.1", "integer", "5");
  return lines;
}

struct Agent {
  tlm::testing::TempRoot root;
  ProductData product;  // no printer: nothing is cached
  int port = tlm::testing::FreeUdpPort();
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
  bool ready = false;
  Agent() {
    snmpd = std::make_unique<tlm::testing::Snmpd>(root.Path() / "snmpd", "127.0.0.1", port, AgentObjects());
    ready = snmpd->WaitReady("-v1 -c bench");
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  }
};

class BenchStatus : public DeviceStatusSNMP {
 public:
  BenchStatus() : DeviceStatusSNMP(nullptr, CXString(), CXString(u"bench"), 2) {}

 protected:
  CXString GetProductInfo(CXString const& key) override {
    return key == CXString(u"TONERTYPE") ? CXString(u"ColorKCMY_Order") : CXString();
  }
  int GetProductControllerFamily() override { return kCavrel; }
  CXString GetProductUniqueId() override { return CXString(u"QKAX"); }
};

// The same requests as the status cycle, over one net-snmp version 1 session: the alert walk
// with a GET per row, the supplies, per input its status and its other columns until a status is
// missing, and the disk.
class NetSnmpCycle {
 public:
  explicit NetSnmpCycle(int port) {
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    session.community = reinterpret_cast<u_char*>(const_cast<char*>("bench"));
    session.community_len = 5;
    std::string peer = "udp:127.0.0.1:" + std::to_string(port);
    session.peername = peer.data();
    m_session = snmp_open(&session);
  }
  ~NetSnmpCycle() {
    if (m_session) snmp_close(m_session);
  }
  bool Open() const { return m_session != nullptr; }
  int requests = 0;

  bool Run() {
    std::string next = std::string(kAlertColumn) + "2.1";
    std::string const inside = next;
    for (;;) {
      std::string answered;
      if (!Request(SNMP_MSG_GETNEXT, {next}, &answered)) return false;
      if (answered.find(inside) == std::string::npos) break;
      std::string const row = answered.substr(answered.rfind('.') + 1);
      Request(SNMP_MSG_GET, {Alert(4, std::stoi(row)), Alert(7, std::stoi(row)), Alert(8, std::stoi(row))});
      next = answered;
    }
    std::vector<std::string> supplies;
    for (int supply = 1; supply <= 4; ++supply) {
      supplies.push_back("1.3.6.1.2.1.43.11.1.1.8.1." + std::to_string(supply));
      supplies.push_back("1.3.6.1.2.1.43.11.1.1.9.1." + std::to_string(supply));
    }
    Request(SNMP_MSG_GET, supplies);
    for (int row = 1;; ++row) {
      if (!Request(SNMP_MSG_GET, {Input(11, row)})) break;
      std::vector<std::string> columns;
      for (int column : {13, 18, 21, 3, 7, 6, 9, 10, 22, 20}) columns.push_back(Input(column, row));
      Request(SNMP_MSG_GET, columns);
    }
    return Request(SNMP_MSG_GET, {"1.3.6.1.4.1.51234.8.74.6.2.1.7.22.600.348.1"});
  }

 private:
  bool Request(int kind, std::vector<std::string> const& oids, std::string* answered = nullptr) {
    ++requests;
    netsnmp_pdu* pdu = snmp_pdu_create(kind);
    for (std::string const& text : oids) {
      oid name[MAX_OID_LEN];
      size_t length = MAX_OID_LEN;
      read_objid(text.c_str(), name, &length);
      snmp_add_null_var(pdu, name, length);
    }
    netsnmp_pdu* response = nullptr;
    bool ok = snmp_synch_response(m_session, pdu, &response) == STAT_SUCCESS && response &&
              response->errstat == SNMP_ERR_NOERROR;
    if (ok && answered && response->variables) {
      char buffer[512];
      snprint_objid(buffer, sizeof buffer, response->variables->name, response->variables->name_length);
      *answered = buffer[0] == '.' ? buffer + 1 : buffer;
    }
    if (response) snmp_free_pdu(response);
    return ok;
  }
  netsnmp_session* m_session = nullptr;
};

void BM_StatusCycleAgainstSnmpd(benchmark::State& state) {
  static Agent agent;
  if (!agent.ready) return state.SkipWithError("snmpd did not start");
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT, NETSNMP_OID_OUTPUT_NUMERIC);
  BenchStatus status;
  status.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(u"127.0.0.1"), &agent.product);
  NetSnmpCycle peer(agent.port);
  if (!peer.Open()) return state.SkipWithError("net-snmp could not open its session");
  status.Update();  // the device's SNMP version is learned and cached once, as in the driver
  std::uint32_t const before = status.GetRequestCount();
  bool ok = true;
  long long cycles = 0;
  RunWithPeerRatio(
      state, "ratio_to_netsnmp",
      [&] {
        ok = status.Update() && ok;
        ++cycles;
      },
      [&] { peer.Run(); });
  if (!ok) return state.SkipWithError("a status cycle failed");
  state.counters["round_trips"] = cycles ? static_cast<double>(status.GetRequestCount() - before) / cycles : 0;
  state.counters["netsnmp_round_trips"] = cycles ? static_cast<double>(peer.requests) / cycles : 0;
}
BENCHMARK(BM_StatusCycleAgainstSnmpd)->UseRealTime()->Unit(benchmark::kMillisecond);

// A status helper whose records the benchmark sets: 9 trays and 20 alerts.
class FilledStatus : public DeviceStatus {
 public:
  FilledStatus() : DeviceStatus(2) {
    for (int i = 0; i < 20; ++i)
      m_alerts.push_back({DataModelIds::tagValueEnum(i % 3 == 0 ? kCritical : kWarning),
                          CXString((u"Alert " + std::u16string(1, char16_t(u'A' + i))).c_str()), CXString(u"http://d/a")});
    for (int i = 0; i < 9; ++i) {
      _TrayState tray;
      tray.trayId = DataModelIds::tagValueEnum(7153 + i);
      tray.status = 7569;
      tray.level = 10 * i;
      tray.mediaType = 6800;
      tray.color = 6751;
      tray.xDimension = 85000;
      tray.yDimension = 110000;
      tray.unitFlag = 1;
      tray.weight = 80;
      m_trays.push_back(tray);
    }
    m_black = 10, m_yellow = 20, m_cyan = 30, m_magenta = 40;
    m_savedJobDiskValue = DataModelIds::tagValueEnum(8322);
    m_updateSucceeded = true;
  }
  ~FilledStatus() override { ShutDownThreads(); }
  bool Update() override { return true; }
  bool GetLDAPServerData() override { return false; }
  bool Write() {
    {
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_updatePending = true;
    }
    return UpdateDataModelWithBidiInfo();
  }
  std::vector<_AlertInfo> const& Alerts() const { return m_alerts; }
  std::vector<_TrayState> const& Trays() const { return m_trays; }
};

// The same values through feature references, each write its own change.
void WriteThroughReferences(FeatureServices& model, FilledStatus const& status) {
  model.GetOptionFeature(Path({kConnection})).SetValue(V(kConnected), true, false);
  ListOfValuesRef alerts = model.GetListOfValues(Path({kAlertsCol}));
  alerts.DeleteAllItems();
  for (DeviceStatus::_AlertInfo const& alert : status.Alerts()) {
    ListOfFeaturesRef item = alerts.CreateListOfFeatures();
    item.GetOptionFeature(F(kAlertSeverity)).SetValue(ValueId(alert.alertValue), true, false);
    item.GetStringFeature(F(kAlertText)).SetValue(alert.detailedText);
    item.GetStringFeature(F(kAlertUri)).SetValue(alert.uri);
  }
  ListOfValuesRef colorants = model.GetListOfValues(Path({kColorantsCol}));
  for (std::uint32_t i = 0; i < colorants.GetNumItems(); ++i)
    colorants.GetListOfFeatures(i).GetIntegerFeature(F(kColorantLevel)).SetValue(static_cast<int>(10 * (i + 1)));
  ListOfValuesRef trays = model.GetListOfValues(Path({kTraysCol}));
  for (std::uint32_t i = 0; i < trays.GetNumItems() && i < status.Trays().size(); ++i) {
    DeviceStatus::_TrayState const& tray = status.Trays()[i];
    ListOfFeaturesRef item = trays.GetListOfFeatures(i);
    item.GetOptionFeature(F(kTrayStatus)).SetValue(V(tray.status), true, false);
    item.GetIntegerFeature(F(kTrayLevel)).SetValue(tray.level);
    ListOfFeaturesRef media = item.GetListOfFeatures(F(kMediaCol));
    media.GetOptionFeature(F(kMediaColor)).SetValue(V(tray.color), true, false);
    media.GetOptionFeature(F(kMediaType)).SetValue(V(tray.mediaType), true, false);
    Dimension const x(Number(tray.xDimension), Dimension::TenThousandthsOfInches);
    Dimension const y(Number(tray.yDimension), Dimension::TenThousandthsOfInches);
    media.GetListOfFeatures(F(kMediaSize)).GetDimensionFeature(F(kX)).SetValue(x);
    media.GetListOfFeatures(F(kMediaSize)).GetDimensionFeature(F(kY)).SetValue(y);
    media.GetIntegerFeature(F(kMediaWeight)).SetValue(tray.weight);
    item.GetListOfFeatures(F(kEffectiveCol)).GetOptionFeature(F(kSizeOption)).SetValue(V(6430), true, false);
  }
  model.GetOptionFeature(Path({kSavedJobDisk})).SetValue(V(8322), true, false);
}

void BM_UpdateDataModelWithBidiInfo9Trays20Alerts(benchmark::State& state) {
  tlm::testing::TempRoot root;
  FilledStatus status;
  StatusModel model;
  model.Populate(status);
  status.UpdateDataModel(&model.Model(), nullptr);
  if (!status.Write()) return state.SkipWithError("the first update failed");  // the items exist from now on
  RunWithCpuRatios(
      state, [&] { status.Write(); },
      std::pair{std::string("ratio_to_feature_refs"), [&] { WriteThroughReferences(model.Model(), status); }});
}
BENCHMARK(BM_UpdateDataModelWithBidiInfo9Trays20Alerts)->Unit(benchmark::kMillisecond);

}  // namespace
