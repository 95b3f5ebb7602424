// The per-process cost of tlmhost's device commands beside the field's own programs, started
// alternately so that load on the machine falls on both alike: `tlmhost snmp get` beside `snmpget`
// (one snmpd, one object) and `tlmhost http get` of 10 MiB to /dev/null beside `curl -s -o
// /dev/null` (one nginx). The counters give each program's median wall time and their ratio, and
// the median CPU time (user and system) and page faults of each, with the CPU time's ratio: wall
// time under load is mostly waiting for a processor, so the CPU a run takes shows its own cost.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../ProcessTiming.h"
#include "LoopbackPort.h"
#include "NginxPeer.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::bench::Median;
using tlm::bench::Timed;

// Times `ours` and `peer` alternately, one run each per iteration, into the state's counters.
void Alternate(benchmark::State& state, std::vector<std::string> const& ours, std::vector<std::string> const& peer) {
  std::vector<double> a, b, cpuA, cpuB, faultsA, faultsB;
  for (auto _ : state) {
    bool first = a.size() % 2 == 0;
    tlm::bench::ProcessUsage xUsed, yUsed;
    double x = first ? Timed(ours, {}, &xUsed) : -2, y = Timed(peer, {}, &yUsed);
    if (!first) x = Timed(ours, {}, &xUsed);
    if (x < 0 || y < 0) return state.SkipWithError("a process failed");
    a.push_back(x);
    b.push_back(y);
    cpuA.push_back(xUsed.cpuSeconds);
    cpuB.push_back(yUsed.cpuSeconds);
    faultsA.push_back(static_cast<double>(xUsed.pageFaults));
    faultsB.push_back(static_cast<double>(yUsed.pageFaults));
  }
  if (a.empty()) return;
  state.counters["tlmhost_ms"] = benchmark::Counter(Median(a) * 1000);
  state.counters["peer_ms"] = benchmark::Counter(Median(b) * 1000);
  state.counters["ratio"] = benchmark::Counter(Median(a) / Median(b));
  state.counters["tlmhost_cpu_ms"] = benchmark::Counter(Median(cpuA) * 1000);
  state.counters["peer_cpu_ms"] = benchmark::Counter(Median(cpuB) * 1000);
  if (Median(cpuB) > 0) state.counters["cpu_ratio"] = benchmark::Counter(Median(cpuA) / Median(cpuB));
  state.counters["tlmhost_faults"] = benchmark::Counter(Median(faultsA));
  state.counters["peer_faults"] = benchmark::Counter(Median(faultsB));
}

void BM_ProcessSnmpGet(benchmark::State& state) {
  tlm::testing::TempRoot root;
  int port = tlm::testing::FreeUdpPort();
  tlm::testing::Snmpd snmpd(root.Path() / "snmpd", "127.0.0.1", port, "rocommunity bench 127.0.0.1\n");
  if (!snmpd.WaitReady("-v1 -c bench")) return state.SkipWithError("snmpd did not start");
  tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  std::string tlmhost = (tlm::bench::BinFolder() / "tlmhost").string();
  // The version is cached by the first run, as a user's later runs find it.
  Timed({tlmhost, "snmp", "get", "127.0.0.1", "1.3.6.1.2.1.1.5.0", "--community", "bench"});
  Alternate(state, {tlmhost, "snmp", "get", "127.0.0.1", "1.3.6.1.2.1.1.5.0", "--community", "bench"},
            {"snmpget", "-v1", "-c", "bench", "-On", "127.0.0.1:" + std::to_string(port), "1.3.6.1.2.1.1.5.0"});
}

void BM_ProcessHttpGet10MiB(benchmark::State& state) {
  tlm::testing::TempRoot root;
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  if (!nginx.Ready()) return state.SkipWithError("nginx did not start");
  {
    std::ofstream file(nginx.Document("ten.bin"), std::ios::binary);
    std::string block(1 << 20, 'x');
    for (int i = 0; i < 10; ++i) file << block;
  }
  tlm::platform::HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  std::string tlmhost = (tlm::bench::BinFolder() / "tlmhost").string();
  Alternate(state, {tlmhost, "http", "get", "127.0.0.1", "ten.bin", "--protocol", "http"},
            {"curl", "-s", "-o", "/dev/null", "--noproxy", "*",
             "http://127.0.0.1:" + std::to_string(nginx.HttpPort()) + "/ten.bin"});
}

BENCHMARK(BM_ProcessSnmpGet)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_ProcessHttpGet10MiB)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
