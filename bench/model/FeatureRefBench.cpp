// Benchmarks of a typed read through a feature reference against the settings tree's own typed
// read of the same setting (ratio), at depth 1 ("copies" in the job) and depth 3 ("copies" in a
// collection inside an item of a list of collections).
#include <benchmark/benchmark.h>

#include "PeerRatio.h"
#include "../../datamodel/datamodeldll/manager/tests/featurerefs/FeatureRefModel.h"
#include "IntegerFeatureRef.h"

namespace {

using namespace refs_fixture;

FeatureIdWithContext PathAtDepth(long depth) {
  return depth == 1 ? Path({kCopies}) : Path({kCovers, -1, kFinishing, kCopies});
}

void BM_IntegerFeatureRefGetValue(benchmark::State& state) {
  RefModel model;
  FeatureIdWithContext const path = PathAtDepth(state.range(0));
  model.Current().SetIntegerValue(path, 5);
  IntegerFeatureRef const reference(model.m_components, path);
  Settings const& tree = model.Current();
  RunWithPeerRatio(
      state, "ratio_to_tree_read",
      [&] {
        int value = 0;
        benchmark::DoNotOptimize(reference.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
        benchmark::DoNotOptimize(value);
      },
      [&] {
        int value = 0;
        benchmark::DoNotOptimize(tree.GetIntegerValue(path, value));
        benchmark::DoNotOptimize(value);
      });
}
BENCHMARK(BM_IntegerFeatureRefGetValue)->Arg(1)->Arg(3);

}  // namespace
