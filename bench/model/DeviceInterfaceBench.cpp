// Benchmark of the device interface's integration: a data model populated from a source that
// supports 2,000 plain features and the colour features of a colour device, with and without the
// device interface among its sources (its common capabilities and constraints, its current
// settings). Reported as the CPU-time ratio of population with the device interface to population
// without it, and the ratio of the heap each model keeps (measured once, outside the timed region).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "BooleanFeatureRef.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "DeviceInterface.h"
#include "FeatureDictionaryTables.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "LeafFeatures.h"
#include "ListOfFeaturesRef.h"
#include "PeerRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;

constexpr std::size_t kFeatures = 2000;
/// The colour device's features that the common constraints ask for or constrain.
constexpr LONG kColourFeatures[] = {247, 115, 673, 9, 231, 36, 143, 23, 215, 46, 33};

/// Supports the features at job level, a colour device's among them.
class DeviceSource : public DataSource {
 public:
  explicit DeviceSource(std::vector<FeatureId> const& features) : m_features(features) {}
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
    capabilities.AddSupportedFeatures(FeatureIdWithContext(), m_features, true);
    for (LONG feature : kColourFeatures)
      capabilities.AddSupportedFeature(FeatureIdWithContext(), FeatureId(static_cast<tagFeatureEnum>(feature)), true);
    integrator.GetDefaultSettings().GetBooleanFeature(FeatureId(static_cast<tagFeatureEnum>(247))).SetValue(true);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}

 private:
  std::vector<FeatureId> const& m_features;
};

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_PopulationWithTheDeviceInterface(benchmark::State& state) {
  std::vector<FeatureId> const features = LeafFeatures(kFeatures);
  ProductData product;
  ProductStringLoader loader(product);
  auto populate = [&](bool withDevice) {
    DeviceSource source(features);
    DeviceInterface device(u"Printer", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
    auto manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader,
                                                      nullptr, false, true);
    std::vector<DataSource*> sources{&source};
    if (withDevice) sources.push_back(&device);
    manager->PopulateFromSourceData(sources, true);
    return manager;
  };
  RunWithCpuRatios(state, [&] { benchmark::DoNotOptimize(populate(true).get()); },
                   std::pair{std::string("ratio_to_population_without_device"),
                             [&] { benchmark::DoNotOptimize(populate(false).get()); }});

  std::size_t before = HeapInUse();
  auto with = populate(true);
  std::size_t const withHeap = HeapInUse() - before;
  with.reset();
  before = HeapInUse();
  auto without = populate(false);
  std::size_t const withoutHeap = HeapInUse() - before;
  without.reset();
  state.counters["heap_bytes_with_device"] = static_cast<double>(withHeap);
  state.counters["heap_bytes_without_device"] = static_cast<double>(withoutHeap);
  state.counters["heap_ratio"] =
      withoutHeap > 0 ? static_cast<double>(withHeap) / static_cast<double>(withoutHeap) : 0.0;
}
BENCHMARK(BM_PopulationWithTheDeviceInterface)->Unit(benchmark::kMillisecond);

}  // namespace
