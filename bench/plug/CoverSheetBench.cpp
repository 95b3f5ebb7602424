// The cover-sheet cut on a large job file: FindPattern looking for the PJL end of a 20 MB PCL
// job (and a PCL XL pattern with wildcard bytes that is absent) against glibc's memmem.
#include <benchmark/benchmark.h>
#include <string.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "LanFaxVerticalFeature.h"

namespace {

using namespace std::string_view_literals;

constexpr std::size_t kFileBytes = 20u << 20;
constexpr std::string_view kEnd = "\x1b%-12345X@PJL EOJ\n\x1b%-12345X"sv;
constexpr std::string_view kPclXlStart = "\x41\xC0\x00\xF8\x88\xC0\x00\xF8\x82\x48"sv;
constexpr std::string_view kPclXlLongestRun = "\xF8\x88\xC0"sv;  // the longest run without a wildcard

// A PCL job of 20 MB: the PJL switch, pseudo-random raster bytes (as compressed rows look),
// the form feed and the job's end.
std::string const& PclJob() {
  static std::string const job = [] {
    std::string data = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=PCL\n";
    std::uint32_t state = 0x2545F491u;
    while (data.size() < kFileBytes) {
      state = state * 1664525u + 1013904223u;
      data.push_back(static_cast<char>(state >> 24));
    }
    data += "\f";
    data += kEnd;
    return data;
  }();
  return job;
}

void BM_FindPatternPclJobEnd(benchmark::State& state) {
  std::string_view const data = PclJob();
  for (auto _ : state) benchmark::DoNotOptimize(LanFaxVerticalFeature::FindPattern(data, kEnd, 0, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_FindPatternPclJobEnd)->Unit(benchmark::kMillisecond);

void BM_PeerMemmemPclJobEnd(benchmark::State& state) {
  std::string_view const data = PclJob();
  for (auto _ : state) benchmark::DoNotOptimize(memmem(data.data(), data.size(), kEnd.data(), kEnd.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_PeerMemmemPclJobEnd)->Unit(benchmark::kMillisecond);

// The wildcard pattern is absent: every place of its first byte is compared.
void BM_FindPatternWildcardsAbsent(benchmark::State& state) {
  std::string_view const data = PclJob();
  for (auto _ : state) benchmark::DoNotOptimize(LanFaxVerticalFeature::FindPattern(data, kPclXlStart, 0, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_FindPatternWildcardsAbsent)->Unit(benchmark::kMillisecond);

// memmem of the pattern's longest run without wildcards: one scan, the least any search for the
// pattern does.
void BM_PeerMemmemLongestRun(benchmark::State& state) {
  std::string_view const data = PclJob();
  for (auto _ : state)
    benchmark::DoNotOptimize(memmem(data.data(), data.size(), kPclXlLongestRun.data(), kPclXlLongestRun.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_PeerMemmemLongestRun)->Unit(benchmark::kMillisecond);

}  // namespace
