// Benchmark of the device interface's construction (identification, status object, download
// objects started, then destruction): against a responsive loopback snmpd, with no port, and
// against a loopback port where nothing listens. Each is reported as a wall-time ratio to one
// net-snmp version 1 GET of the system object id to the same address (or its time-out of 1 s).
#include <benchmark/benchmark.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <chrono>
#include <memory>
#include <string>

#include "DeviceInterface.h"
#include "LoopbackPort.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

namespace {

/// One net-snmp GET of sysObjectID.0 to 127.0.0.1:port, 1 s time-out, no retry.
bool NetSnmpGet(int port) {
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = SNMP_VERSION_1;
  session.community = reinterpret_cast<u_char*>(const_cast<char*>("bench"));
  session.community_len = 5;
  session.timeout = 1000000;
  session.retries = 0;
  std::string peer = "udp:127.0.0.1:" + std::to_string(port);
  session.peername = peer.data();
  netsnmp_session* open = snmp_open(&session);
  if (!open) return false;
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
  oid name[MAX_OID_LEN];
  size_t length = MAX_OID_LEN;
  read_objid("1.3.6.1.2.1.1.2.0", name, &length);
  snmp_add_null_var(pdu, name, length);
  netsnmp_pdu* response = nullptr;
  bool const ok = snmp_synch_response(open, pdu, &response) == STAT_SUCCESS && response &&
                  response->errstat == SNMP_ERR_NOERROR;
  if (response) snmp_free_pdu(response);
  snmp_close(open);
  return ok;
}

double Seconds(auto&& work) {
  auto const start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// 0: a responsive device; 1: no port; 2: a loopback port where nothing listens.
void BM_DeviceInterfaceConstruction(benchmark::State& state) {
  int const kind = static_cast<int>(state.range(0));
  tlm::testing::TempRoot root;
  int const agentPort = tlm::testing::FreeUdpPort(), closed = tlm::testing::FreeTcpPort();
  int const snmpPort = kind == 2 ? tlm::testing::FreeUdpPort() : agentPort;
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
  if (kind == 0) {
    snmpd = std::make_unique<tlm::testing::Snmpd>(root.Path() / "snmpd", "127.0.0.1", agentPort,
                                                  "rocommunity bench 127.0.0.1\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\n");
    if (!snmpd->WaitReady("-v1 -c bench")) {
      state.SkipWithError("snmpd did not start");
      return;
    }
  }
  tlm::platform::HostProfile::Set("network", "ports",
                                  "161:" + std::to_string(snmpPort) + ", 80:" + std::to_string(closed) + ", 443:" +
                                      std::to_string(closed) + ", 3303:" + std::to_string(closed));
  char16_t const* const port = kind == 1 ? u"" : u"127.0.0.1";
  double device = 0, peer = 0;
  for (auto _ : state) {
    device += Seconds([&] {
      DeviceInterface interface(u"Bench Printer", port, nullptr, DeviceInterface::BIDI_FULL, 1, nullptr, nullptr,
                                CXString(u"bench"), CXString());
      benchmark::DoNotOptimize(interface.GetDeviceState());
    });
    // Without a port the driver asks nothing: the peer is still the GET to the agent's address.
    peer += Seconds([&] { benchmark::DoNotOptimize(NetSnmpGet(snmpPort)); });
  }
  state.counters["ratio_to_one_netsnmp_get"] = peer > 0 ? device / peer : 0.0;
  state.counters["construction_ms"] = 1000.0 * device / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DeviceInterfaceConstruction)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
