// The address sweep of a loopback /24 (one printer at 127.0.0.1) against net-snmp's asynchronous
// sends of the same 254 GETs in one process, each waiting 1.5 s after its last send:
// BM_DiscoverySweep24 / BM_NetSnmpAsyncSweep24.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <sys/select.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceDiscovery.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

namespace {

constexpr auto kAnswerWait = std::chrono::milliseconds(1500);

struct SweepPeer {
  tlm::testing::TempRoot root;
  int port = tlm::testing::FreeUdpPort();
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
  bool ready = false;
  SweepPeer() {
    snmpd = std::make_unique<tlm::testing::Snmpd>(root.Path() / "sweep", "127.0.0.1", port,
                                                  "rocommunity bench\n"
                                                  "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5\"\n"
                                                  "override 1.3.6.1.2.1.43.5.1.1.1.1 integer 1\n");
    ready = snmpd->WaitReady("-v1 -c bench");
  }
  void Use() {
    tlm::platform::SystemRoot::Use(root.Path());
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  }
};

SweepPeer& ThePeer() {
  static SweepPeer peer;
  return peer;
}

struct Done {
  std::mutex lock;
  std::condition_variable changed;
  int found = 0;
  bool complete = false;
  static void Receive(DeviceDiscovery::DiscoveryCallbackType type, PrintingDevice* device, void* self) {
    auto* d = static_cast<Done*>(self);
    std::lock_guard<std::mutex> guard(d->lock);
    if (device) ++d->found;
    if (type == DeviceDiscovery::DISCOVERY_COMPLETE) d->complete = true;
    DeviceDiscovery::ReleaseObject(device);
    d->changed.notify_all();
  }
};

void BM_DiscoverySweep24(benchmark::State& state) {
  if (!ThePeer().ready) return state.SkipWithError("snmpd did not start");
  ThePeer().Use();
  for (auto _ : state) {
    Done done;
    DeviceDiscovery discovery;
    discovery.Initialize(&done, Done::Receive, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, ModelsToDiscover(),
                         u"bench", PrintingDevice::PDL_ANY);
    discovery.ExtendSearchToNetwork(u"255.255.255.0", u"127.0.0.1");
    std::unique_lock<std::mutex> hold(done.lock);
    done.changed.wait_for(hold, std::chrono::seconds(30), [&] { return done.complete; });
    if (done.found != 1) state.SkipWithError("the printer was not found");
  }
}
BENCHMARK(BM_DiscoverySweep24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int Answered(int operation, netsnmp_session*, int, netsnmp_pdu*, void* magic) {
  if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE) ++*static_cast<int*>(magic);
  return 1;
}

void BM_NetSnmpAsyncSweep24(benchmark::State& state) {
  if (!ThePeer().ready) return state.SkipWithError("snmpd did not start");
  init_snmp("tlmbench");
  oid name[MAX_OID_LEN];
  size_t length = MAX_OID_LEN;
  read_objid("1.3.6.1.2.1.1.2.0", name, &length);
  for (auto _ : state) {
    int answers = 0;
    std::vector<netsnmp_session*> sessions;
    for (int host = 1; host <= 254; ++host) {
      netsnmp_session session;
      snmp_sess_init(&session);
      session.version = SNMP_VERSION_1;
      std::string peer = "udp:127.0.0." + std::to_string(host) + ":" + std::to_string(ThePeer().port);
      session.peername = const_cast<char*>(peer.c_str());
      session.community = reinterpret_cast<u_char*>(const_cast<char*>("bench"));
      session.community_len = 5;
      session.callback = Answered;
      session.callback_magic = &answers;
      session.retries = 0;
      session.timeout = 1500000;
      netsnmp_session* open = snmp_open(&session);
      if (!open) continue;
      netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
      snmp_add_null_var(pdu, name, length);
      if (!snmp_send(open, pdu)) snmp_free_pdu(pdu);
      sessions.push_back(open);
    }
    auto lastSend = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - lastSend < kAnswerWait) {
      int fds = 0, block = 0;
      fd_set set;
      FD_ZERO(&set);
      timeval timeout{0, 2000};
      snmp_select_info(&fds, &set, &timeout, &block);
      timeval slice{0, 2000};
      if (select(fds, &set, nullptr, nullptr, &slice) > 0) snmp_read(&set);
    }
    for (auto* s : sessions) snmp_close(s);
    if (answers != 1) state.SkipWithError("the printer did not answer");
  }
}
BENCHMARK(BM_NetSnmpAsyncSweep24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
