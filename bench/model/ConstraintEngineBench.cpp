// Benchmarks of the MkII engine: running the constraints of 100, 1,000 and 10,000 waiting records
// at one priority, reported with its ratio to a std::priority_queue of the same priorities (the
// ratio should not grow with the count), and ConstrainableFeature::IsRepresented over 1, 8 and 45
// contexts, reported with its ratio to finding the same context in a std::set of the paths.
#include <benchmark/benchmark.h>

#include <memory>
#include <queue>
#include <set>
#include <vector>

#include "Condition.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "PeerRatio.h"

namespace {

using namespace engine_test;
using namespace model_fixture;

void BM_RunConstraintsAtPriority(benchmark::State& state) {
  auto const count = static_cast<LONG>(state.range(0));
  ModelFixture model;
  auto* host = new EngineTestHost;
  for (LONG item = 0; item < count; ++item) host->Row(Path({kCovers, -1 - item, kCopies}));
  ConstraintEngineMkII engine{SharedPtr<IConstraintEngineMkIIHost>(host)};
  ContextSet covers;
  covers.Add(Path({kCovers}));
  auto script = std::make_shared<Script>();
  engine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
      Condition(ScriptedCondition(ConstrainableFeature(FeatureId(Feature(kCopies)), covers, DataModelIds::SET_INCLUDE),
                                  script)),
      Condition(ScriptedCondition(ConstrainableFeature(Feature(kMedia)), script)), ConstraintMkIIOptions())));
  engine.Initialize();
  std::vector<SharedPtr<FeatureInfo>> records;
  for (LONG item = 0; item < count; ++item) {
    records.push_back(host->GetOrCreateFeatureInfo(Path({kCovers, -1 - item, kCopies}), false));
    // Every third record carries the user's level: the choice is not all ties.
    if (item % 3 == 0) records.back()->GetPriority().SetFeatureChangePriority(FeaturePriority::FCPE_USER_INTENDED_CHANGE);
  }
  std::vector<FeaturePriority> priorities;
  for (auto const& record : records) priorities.push_back(record->GetPriority());
  struct Lower {
    bool operator()(FeaturePriority const& a, FeaturePriority const& b) const { return a < b; }
  };
  RunWithPeerRatio(
      state, "ratio_to_priority_queue",
      [&] {
        for (auto const& record : records) host->ScheduleFeatureInfo(record);
        host->RunConstraintsAtPriority(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS);
        host->EndChange();
        host->log.clear();
      },
      [&] {
        std::priority_queue<FeaturePriority, std::vector<FeaturePriority>, Lower> queue;
        for (FeaturePriority const& priority : priorities) queue.push(priority);
        while (!queue.empty()) {
          benchmark::DoNotOptimize(queue.top());
          queue.pop();
        }
      });
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RunConstraintsAtPriority)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ConstrainableFeatureIsRepresented(benchmark::State& state) {
  auto const count = static_cast<LONG>(state.range(0));
  ModelFixture model;
  ContextSet contexts;
  struct Less {
    bool operator()(FeatureIdWithContext const& a, FeatureIdWithContext const& b) const {
      return a.ConceptuallyLessThan(b);
    }
  };
  std::set<FeatureIdWithContext, Less> paths;
  for (LONG i = 0; i < count; ++i) {
    FeatureIdWithContext const context = Path({kCovers, 100 + i});
    contexts.Add(context);
    paths.insert(context);
  }
  ConstrainableFeature const feature(FeatureId(Feature(kCopies)), contexts, DataModelIds::SET_INCLUDE);
  FeatureIdWithContext const instance = Path({kCovers, 100 + count - 1, kCopies});  // the last context
  FeatureIdWithContext const context = *instance.GetContext();
  RunWithPeerRatio(
      state, "ratio_to_std_set", [&] { benchmark::DoNotOptimize(feature.IsRepresented(instance)); },
      [&] { benchmark::DoNotOptimize(paths.count(context)); });
}
BENCHMARK(BM_ConstrainableFeatureIsRepresented)->Arg(1)->Arg(8)->Arg(45);

}  // namespace
