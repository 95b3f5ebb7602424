// PpdCycleRatio: libcups' PPD cycle as one peer entry of RunWithCpuRatios, shared by the model
// benchmarks that weigh a population against it.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "PpdCyclePeer.h"

/// The process's one peer, with its constraint count as a counter; null after marking the
/// benchmark skipped with the reason when libcups or the PPD is missing.
inline PpdCyclePeer const* PpdCyclePeerOrSkip(benchmark::State& state) {
  static PpdCyclePeer const ppd;
  if (!ppd.IsReady()) {
    state.SkipWithError(ppd.GetError().c_str());
    return nullptr;
  }
  state.counters["ppd_constraints"] = static_cast<double>(ppd.GetConstraints());
  return &ppd;
}

/// The peer's entry: "ratio_to_ppd_cycle", one whole cycle an iteration.
inline auto PpdCycleRatio(PpdCyclePeer const& ppd) {
  return std::pair{std::string("ratio_to_ppd_cycle"), [&ppd] { benchmark::DoNotOptimize(ppd.Cycle()); }};
}
