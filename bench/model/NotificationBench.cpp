// Benchmarks of feature-change notifications with 1,000 concrete and 50 wildcard registrations:
// announcing one change (AddNotification) and delivering the staged bundles (NotifyObservers).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../../datamodel/attributes/tests/ModelFixture.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"

namespace {

using namespace model_fixture;
using SharedPath = FeatureChangeObserverManager::SharedPath;

constexpr int kConcrete = 1000;
constexpr int kWildcard = 50;
constexpr int kObservers = 20;

class CountingObserver : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override { ++m_count; }
  long m_count = 0;
};

SharedPath ItemPath(std::uint32_t item, bool wildcardLeaf) {
  auto path = std::make_unique<FeatureIdWithContext>(FeatureId(Feature(kPageRanges)), ListOfValuesItemId(item));
  if (wildcardLeaf) path->PushSetting(FeatureId());
  return SharedPath(path.release());
}

/// A manager with the registrations, and the paths that were registered concretely.
struct Registrations {
  ModelFixture fixture;
  FeatureChangeObserverManager manager{CXString(u"DataModelFeatureChangeObserverManager")};
  std::vector<CountingObserver> observers = std::vector<CountingObserver>(kObservers);
  std::vector<SharedPath> paths;

  Registrations() {
    for (int i = 0; i < kConcrete; ++i) {
      paths.push_back(ItemPath(static_cast<std::uint32_t>(i), false));
      manager.RegisterObserver(observers[i % kObservers], DataModelIds::SETTINGS_CURRENT, paths.back(),
                               DataModelIds::FEAT_CHANGE_VALUE_CHANGED, 26001 + static_cast<unsigned>(i % 20));
    }
    for (int i = 0; i < kWildcard; ++i)
      manager.RegisterObserver(observers[i % kObservers], DataModelIds::SETTINGS_CURRENT,
                               ItemPath(static_cast<std::uint32_t>(i), true), DataModelIds::FEAT_CHANGE_ANY, 26018);
  }
};

void BM_AddNotification(benchmark::State& state) {
  Registrations r;
  std::size_t next = 0;
  for (auto _ : state) {
    r.manager.AddNotification(DataModelIds::SETTINGS_CURRENT, r.paths[next], DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    next = (next + 1) % r.paths.size();
    if (next == 0) {
      state.PauseTiming();
      r.manager.NotifyObservers();  // keeps the bundles from growing past one round
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AddNotification);

void BM_NotifyObservers(benchmark::State& state) {
  Registrations r;
  const auto staged = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < staged; ++i)
      r.manager.AddNotification(DataModelIds::SETTINGS_CURRENT, r.paths[i % r.paths.size()],
                                DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    state.ResumeTiming();
    r.manager.NotifyObservers();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(staged));
}
BENCHMARK(BM_NotifyObservers)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
