// Benchmarks of two device downloads against net-snmp in process making the same requests of the
// same loopback snmpd, with the ratio of their times: an auto-configuration run (the mapping
// file parsed, the probe, GETs and walks of the same subtrees) and a Cavrel job table of 50 jobs
// (the device-table walk, the job-column walk and two GETs per job).
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <memory>
#include <string>
#include <vector>

#include "../../communications/commdll/tests/SnmpdPeer.h"
#include "AutoConfig.h"
#include "JobStatus.h"
#include "PeerRatio.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

namespace {

constexpr char kArc[] = "1.3.6.1.4.1.51234";
constexpr int kJobs = 50;

constexpr char kMappingFile[] =
    "ACF_VALUE_EQUALS_MAP;installable-duplex-unit-actual;1.3.6.1.4.1.51234.2.3.1.0\n"
    "default;not-installed\n1;installed\nend\n"
    "ACF_SEQUENCE_CONTAINS;installable-hard-drive-actual;1.3.6.1.4.1.51234.9.2\n"
    "default;not-installed\nDisk;installed\nend\n"
    "ACF_SEQUENCE_EQUALS;*VARHCF*;1.3.6.1.4.1.51234.9.3\nHCF;ACF_GET_INDEX\nend\n"
    "ACF_VALUE_EQUALS_MAP;installable-high-capacity-feeder-actual;1.3.6.1.4.1.51234.9.4.*VARHCF*\n"
    "default;not-installed\n2000;hcf\nend\n"
    "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH;installable-input-paper-trays-actual;1.3.6.1.4.1.51234.9.3\n"
    "default;1-tray\nTray 4;4-trays\nTray 3;3-trays\nTray 2;2-trays\nend\n";

std::string DeviceTables() {
  std::string arc = kArc;
  std::string lines = "override " + arc + ".2.3.1.0 integer 1\n";
  for (int i = 1; i <= 8; ++i)
    lines += "override " + arc + ".9.2." + std::to_string(i) + " octet_str \"Storage " + std::to_string(i) +
             (i == 8 ? " Disk" : "") + "\"\n";
  for (int i = 1; i <= 5; ++i)
    lines += "override " + arc + ".9.3." + std::to_string(i) + " octet_str \"" +
             (i == 5 ? std::string("HCF") : "Tray " + std::to_string(i)) + "\"\n";
  lines += "override " + arc + ".9.4.5 integer 2000\n";
  lines += "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id " + arc + ".8.52.2.55\n";
  for (int n = 1; n <= kJobs; ++n) {
    int queue = n % 5 == 0 ? 1 : 4;  // every fifth job completed
    std::string instance = "." + std::to_string(queue) + "." + std::to_string(n);
    lines += "override " + arc + ".8.59.6.1.1.5" + instance + " integer " + std::to_string(1000 + n) + "\n";
    for (char const* column : {".8.59.6.1.1.4", ".8.59.6.1.1.6", ".8.59.10.1.1.10"})
      lines += "override " + arc + column + instance + ".3 octet_str \"text" + std::to_string(n) + "\"\n";
    for (char const* column : {".8.59.6.1.1.9", ".8.59.6.1.1.10", ".8.51.5.1.1.4"})
      lines += "override " + arc + column + instance + ".3 integer 3\n";
    for (char const* column : {".8.59.10.1.1.4", ".8.59.16.1.1.7"})
      lines += "override " + arc + column + instance + ".3 octet_str 0x07EA0C1F0A1E0000\n";
  }
  return lines;
}

struct Peer {
  tlm::testing::TempRoot root;
  int port = tlm::testing::FreeUdpPort();
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
  bool ready = false;
  Peer() {
    snmpd = std::make_unique<tlm::testing::Snmpd>(root.Path() / "snmpd", "127.0.0.1", port,
                                                  "rocommunity bench 127.0.0.1\n" + DeviceTables());
    ready = snmpd->WaitReady("-v1 -c bench");
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  }
};

Peer& ThePeer() {
  static Peer peer;
  return peer;
}

class BenchAutoConfig : public AutoConfig {
 public:
  BenchAutoConfig() : AutoConfig(CXString(u"bench")) {
    Initialize(TERMINATION_MODE_1, CXString(u"127.0.0.1"), nullptr);
  }
  ~BenchAutoConfig() override { ShutDownThreads(); }
  bool Run() { return RunAutoConfig(); }

 protected:
  bool LoadMappingFile(ByteBuffer& file) override {
    file.assign(kMappingFile, kMappingFile + sizeof kMappingFile - 1);
    return true;
  }
};

class BenchJobStatus : public JobStatus {
 public:
  BenchJobStatus() : JobStatus(CXString(u"bench"), CXString(u"bench")) {
    Initialize(TERMINATION_MODE_1, CXString(u"127.0.0.1"), nullptr);
  }
  ~BenchJobStatus() override { ShutDownThreads(); }
  bool Run() { return DownloadJobs(); }

 protected:
  bool IsVont() override { return false; }
  int ControllerFamily() override { return 8431; }
  double PlatformVersion() override { return 5.0; }
};

// net-snmp's session with the same community, one request at a time.
class NetSnmp {
 public:
  NetSnmp() {
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    std::string peer = "udp:127.0.0.1:" + std::to_string(ThePeer().port);
    session.peername = peer.data();
    session.community = reinterpret_cast<u_char*>(const_cast<char*>("bench"));
    session.community_len = 5;
    m_session = snmp_open(&session);
  }
  ~NetSnmp() {
    if (m_session) snmp_close(m_session);
  }
  explicit operator bool() const { return m_session != nullptr; }

  /// One request of the OIDs; the answer's variables, or none.
  std::vector<std::pair<std::string, std::string>> Ask(int type, std::vector<std::string> const& oids) {
    netsnmp_pdu* pdu = snmp_pdu_create(type);
    for (std::string const& text : oids) {
      oid name[MAX_OID_LEN];
      size_t length = MAX_OID_LEN;
      read_objid(text.c_str(), name, &length);
      snmp_add_null_var(pdu, name, length);
    }
    std::vector<std::pair<std::string, std::string>> answer;
    netsnmp_pdu* response = nullptr;
    if (snmp_synch_response(m_session, pdu, &response) == STAT_SUCCESS && response->errstat == SNMP_ERR_NOERROR) {
      for (netsnmp_variable_list* v = response->variables; v; v = v->next_variable) {
        char name[512], value[512];
        snprint_objid(name, sizeof name, v->name, v->name_length);
        snprint_value(value, sizeof value, v->name, v->name_length, v);
        answer.emplace_back(name, value);
      }
    }
    if (response) snmp_free_pdu(response);
    return answer;
  }
  /// The rows of a GET-NEXT walk below `root`.
  std::vector<std::pair<std::string, std::string>> Walk(std::string const& root) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::string next = root;
    for (;;) {
      auto answer = Ask(SNMP_MSG_GETNEXT, {next});
      if (answer.empty() || answer[0].first.find(root + ".") == std::string::npos) return rows;
      next = answer[0].first;
      rows.push_back(answer[0]);
    }
  }

 private:
  netsnmp_session* m_session = nullptr;
};

// The numeric OID text of net-snmp's answer (names print numerically without MIBs, with a
// leading "iso" or dot by the library's settings).
std::string Numeric(std::string name) {
  if (name.rfind("iso", 0) == 0) name = "1" + name.substr(3);
  if (!name.empty() && name[0] == '.') name.erase(0, 1);
  return name;
}

void BM_AutoConfigRun(benchmark::State& state) {
  if (!ThePeer().ready) return state.SkipWithError("snmpd did not start");
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT, NETSNMP_OID_OUTPUT_NUMERIC);
  NetSnmp netSnmp;
  if (!netSnmp) return state.SkipWithError("snmp_open failed");
  std::string arc = kArc;
  RunWithPeerRatio(
      state, "ratio_to_netsnmp",
      [&] {
        BenchAutoConfig helper;
        if (!helper.Run()) state.SkipWithError("the run failed");
      },
      [&] {
        // The same requests: the probe, a GET, three walks and the GET the variable names.
        netSnmp.Ask(SNMP_MSG_GET, {"1.3.6.1.2.1.1.2.0"});
        netSnmp.Ask(SNMP_MSG_GET, {arc + ".2.3.1.0"});
        netSnmp.Walk(arc + ".9.2");
        auto trays = netSnmp.Walk(arc + ".9.3");
        std::string index = trays.empty() ? "5" : Numeric(trays.back().first).substr(arc.size() + 5);
        netSnmp.Ask(SNMP_MSG_GET, {arc + ".9.4." + index});
        netSnmp.Walk(arc + ".9.3");
      });
}
BENCHMARK(BM_AutoConfigRun)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CavrelJobTable50(benchmark::State& state) {
  if (!ThePeer().ready) return state.SkipWithError("snmpd did not start");
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT, NETSNMP_OID_OUTPUT_NUMERIC);
  NetSnmp netSnmp;
  if (!netSnmp) return state.SkipWithError("snmp_open failed");
  std::string arc = kArc;
  RunWithPeerRatio(
      state, "ratio_to_netsnmp",
      [&] {
        BenchJobStatus helper;
        if (!helper.Run() || helper.GetActiveJobs().size() + helper.GetCompletedJobs().size() != kJobs)
          state.SkipWithError("the job table was not read whole");
      },
      [&] {
        // The device table up to the controller's row, the job column, two GETs a job.
        std::string next = "1.3.6.1.2.1.25.3.2.1.2";
        for (;;) {
          auto row = netSnmp.Ask(SNMP_MSG_GETNEXT, {next});
          if (row.empty() || row[0].second.find("51234.8.52.2.55") != std::string::npos) break;
          next = Numeric(row[0].first);
        }
        std::string const column = arc + ".8.59.6.1.1.5";
        int jobs = 0;
        for (auto const& row : netSnmp.Walk(column)) {
          std::string instance = Numeric(row.first).substr(column.size());
          auto object = [&](char const* c) { return arc + c + instance + ".3"; };
          netSnmp.Ask(SNMP_MSG_GET, {object(".8.59.6.1.1.4"), object(".8.59.6.1.1.6"), object(".8.59.6.1.1.9"),
                                     object(".8.59.6.1.1.10"), object(".8.51.5.1.1.4")});
          if (instance.rfind(".1.", 0) == 0)
            netSnmp.Ask(SNMP_MSG_GET, {object(".8.59.16.1.1.7")});
          else
            netSnmp.Ask(SNMP_MSG_GET, {object(".8.59.10.1.1.4"), object(".8.59.10.1.1.10")});
          ++jobs;
        }
        if (jobs != kJobs) state.SkipWithError("net-snmp did not read the table whole");
      });
}
BENCHMARK(BM_CavrelJobTable50)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
