// Benchmark of a data model's population: a data source supports 2,004 features spread over six
// contexts (the job and five of its context collections) and the manager runs every phase of
// population over it, the model built and destroyed. Reported with its CPU-time ratios to
// libcups' whole PPD cycle over the largest PPD of the HP PostScript driver package, and to
// building the same settings as an attribute-bytes indexed list (one list of records per
// context); the heap each keeps is measured once, outside the timed region.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "FeatureDictionaryTables.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "LeafFeatures.h"
#include "PeerRatio.h"
#include "PpdCycleRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"

namespace {

using namespace DataModelIds;

constexpr std::size_t kSettings = 2000;
// Context collections of the job, each a plain (not listed) feature of its own.
constexpr LONG kContexts[] = {753, 202, 610, 617, 618};

std::vector<FeatureIdWithContext> Contexts() {
  std::vector<FeatureIdWithContext> contexts{FeatureIdWithContext()};
  for (LONG context : kContexts) contexts.emplace_back(FeatureId(static_cast<tagFeatureEnum>(context)));
  return contexts;
}

/// Supports its share of the features in each context.
class SupportingSource : public DataSource {
 public:
  SupportingSource(std::vector<FeatureIdWithContext> const& contexts, std::vector<FeatureId> const& features)
      : m_contexts(contexts), m_features(features) {}

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
    for (FeatureIdWithContext const& context : m_contexts) capabilities.AddSupportedFeatures(context, m_features, true);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}

 private:
  std::vector<FeatureIdWithContext> const& m_contexts;
  std::vector<FeatureId> const& m_features;
};

/// The peer: the same settings, a record per feature in a list per context, keyed by context.
std::unique_ptr<AttributeBytesIndexedList> BuildIndexedList(std::size_t contexts, std::vector<FeatureId> const& features) {
  auto list = std::make_unique<AttributeBytesIndexedList>();
  for (std::size_t c = 0; c < contexts; ++c) {
    AttributeBytesRawList records;
    for (FeatureId const& feature : features)
      records.AddAttributeBytes(
          AttributeBytes(AttributeBytesFeatureId(feature.GetFeatureEnum()), AttributeBytesIntegerValue(1)));
    LONG const context = c == 0 ? static_cast<LONG>(FE_TLMD_JOB) : kContexts[c - 1];
    list->AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(context), AttributeBytesListValue(0, records)));
  }
  return list;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_Population2000FeaturesInSixContexts(benchmark::State& state) {
  std::vector<FeatureIdWithContext> const contexts = Contexts();
  std::vector<FeatureId> const features = LeafFeatures(kSettings / contexts.size() + 1);
  ProductData product;
  ProductStringLoader loader(product);
  PpdCyclePeer const* ppd = PpdCyclePeerOrSkip(state);
  if (!ppd) return;
  auto populate = [&] {
    SupportingSource source(contexts, features);
    auto manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader,
                                                      nullptr, false, false);
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, true);
    return manager;
  };
  RunWithCpuRatios(
      state, [&] { benchmark::DoNotOptimize(populate().get()); },
      PpdCycleRatio(*ppd),
      std::pair{std::string("ratio_to_indexed_list"),
                [&] { benchmark::DoNotOptimize(BuildIndexedList(contexts.size(), features).get()); }});

  // The heap each keeps, measured once outside the timed region.
  std::size_t before = HeapInUse();
  auto kept = populate();
  std::size_t const modelHeap = HeapInUse() - before;
  kept.reset();
  before = HeapInUse();
  auto list = BuildIndexedList(contexts.size(), features);
  std::size_t const peerHeap = HeapInUse() - before;
  list.reset();

  double const settings = static_cast<double>(contexts.size() * features.size());
  state.counters["settings"] = settings;
  state.counters["model_heap_bytes"] = static_cast<double>(modelHeap);
  state.counters["heap_bytes_per_setting"] = static_cast<double>(modelHeap) / settings;
  state.counters["peer_heap_bytes"] = static_cast<double>(peerHeap);
  state.counters["heap_ratio"] = peerHeap > 0 ? static_cast<double>(modelHeap) / static_cast<double>(peerHeap) : 0.0;
}
BENCHMARK(BM_Population2000FeaturesInSixContexts)->Unit(benchmark::kMillisecond);

}  // namespace
