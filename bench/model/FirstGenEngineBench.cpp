// Benchmark of the first-generation engine: ProcessFeatureChanges after one change with 500 and
// 5,000 invalid combinations of two selections added through AddConstraint, reported with its
// ratio to checking the same pairs against the current values in a std::unordered_map (the ratio
// should not grow with the count).
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "ConstraintInvalidCombination.h"
#include "FeatureSelection.h"
#include "FeatureSelectionCombination.h"
#include "FirstGenTestHost.h"
#include "PeerRatio.h"

namespace {

using namespace first_gen_test;

void BM_FirstGenProcessFeatureChanges(benchmark::State& state) {
  auto const count = static_cast<LONG>(state.range(0));
  FirstGenWorld world;
  std::vector<std::pair<LONG, LONG>> pairs;
  for (LONG i = 0; i < count; ++i) {
    // media = 7000 + i and media-alt = 20000 + i may not go together; media holds A, so none holds.
    pairs.emplace_back(7000 + i, 20000 + i);
    std::unique_ptr<IDriverStateResult> first = std::make_unique<FeatureSelection>(
        world.media, Opt(7000 + i), IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0);
    std::unique_ptr<IDriverStateResult> second = std::make_unique<FeatureSelection>(
        world.alt, Opt(20000 + i), IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0);
    std::unique_ptr<IDriverStateResult> both =
        std::make_unique<FeatureSelectionCombination>(first, second, IDriverStateResult::LOGICAL_AND);
    std::unique_ptr<IConstraint> constraint =
        std::make_unique<ConstraintInvalidCombination>(both, CXString(), false, false, false, 0, false);
    world.engine.AddConstraint(constraint);
  }
  std::unordered_map<LONG, LONG> current{{kMedia, kA}, {kAlt, kA}};
  RunWithPeerRatio(
      state, "ratio_to_unordered_map",
      [&] {
        world.engine.NoteFeatureChange(world.media, false);
        world.engine.ProcessFeatureChanges(true, false);
      },
      [&] {
        std::size_t holding = 0;
        for (auto const& [media, alt] : pairs) {
          if (current.at(kMedia) == media && current.at(kAlt) == alt) ++holding;
        }
        benchmark::DoNotOptimize(holding);
      });
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FirstGenProcessFeatureChanges)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
