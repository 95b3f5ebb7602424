// The main of the network library benchmarks: each of our transports runs beside the field
// library doing the same work (net-snmp, libcurl, getaddrinfo), and after the run the ratio of
// each pair's real time per iteration is printed, ours over the peer's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Our benchmark and the peer's, by name.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"BM_CodecBuildGet10", "BM_NetSnmpBuildGet10"},
    {"BM_CodecParseAnswer10", "BM_NetSnmpParseAnswer10"},
    {"BM_TransactionV1Get/real_time", "BM_NetSnmpV1Get/real_time"},
    {"BM_TransactionV3Get/real_time", "BM_NetSnmpV3Get/real_time"},
    {"BM_CachedIPAddress", "BM_GetAddrInfo"},
    {"BM_Download1MiB_XHttp", "BM_Download1MiB_BareCurl"},
    {"BM_WsdRoundTrip_Request", "BM_WsdRoundTrip_CurlPost"},
    {"BM_DiscoverySweep24/iterations:2/real_time", "BM_NetSnmpAsyncSweep24/iterations:2/real_time"},
};

// The console report, keeping each run's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [ours, peer] : kPairs) {
      auto a = times_.find(ours), b = times_.find(peer);
      if (a == times_.end() || b == times_.end() || b->second <= 0) continue;
      std::printf("ratio %s / %s = %.2f\n", ours.c_str(), peer.c_str(), a->second / b->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
