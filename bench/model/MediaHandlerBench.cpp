// Benchmarks of the media handler: a size chosen through the page-size change processing (the
// option, then its dimensions from the page-size dictionary in one mass change) against writing
// the same settings through feature references, and a data model's population with the media
// handler over application feature services against the same population without them (where the
// handler adds only what needs no page sizes).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "DimensionFeatureRef.h"
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "MassSetScope.h"
#include "MediaHandler.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "PeerRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

constexpr LONG kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaCol = 210;
constexpr LONG kSizes[] = {6430, 6436};

Dimension In(double inches) { return Dimension(Number(inches), Dimension::Inches); }

/// A device with Letter and A4 in the job's media collection and its size ranges.
class Device : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol)}, true);
    caps.AddSupportedFeatures(Path({kMediaCol}), {F(kMediaSize), F(kSizeOption)}, true);
    caps.AddSupportedFeatures(Path({kMediaCol, kMediaSize}), {F(kX), F(kY)}, true);
    caps.SetSupportedValues(Path({kMediaCol, kSizeOption}), {V(kSizes[0]), V(kSizes[1])}, false);
    caps.SetDimensionRange(Path({kMediaCol, kMediaSize, kX}), In(3), In(13));
    caps.SetDimensionRange(Path({kMediaCol, kMediaSize, kY}), In(3), In(19));
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

struct Model {
  explicit Model(bool withApplication)
      : loader(product),
        application(&loader, false),
        manager(std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader,
                                                   withApplication ? &application : nullptr, false, false)) {
    std::vector<DataSource*> sources{&device};
    manager->PopulateFromSourceData(sources, true);
  }
  ProductData product;
  ProductStringLoader loader;
  ApplicationFeatureServices application;
  Device device;
  std::unique_ptr<DataModelManager> manager;
};

void BM_SizeChoiceThroughPageSizeChange(benchmark::State& state) {
  Model ours(true), peer(true);
  FeatureIdWithContext const mediaSize = Path({kMediaCol, kMediaSize});
  FeatureIdWithContext const sizeOption = Path({kMediaCol, kSizeOption});
  PageSizeDictionary& dictionary = peer.application.GetPageSizeDictionary();
  std::size_t n = 0;
  RunWithPeerRatio(
      state, "ratio_to_feature_refs",
      [&] {
        ours.manager->GetOptionFeature(sizeOption).SetValue(V(kSizes[n % 2]), true, false);
        ours.manager->GetMediaHandler().ProcessPageSizeChange(&sizeOption, &mediaSize, &sizeOption);
      },
      [&] {
        PageSizeDictionaryEntry const& entry = dictionary.GetPageSizeEntryRef(V(kSizes[n % 2]));
        peer.manager->GetOptionFeature(sizeOption).SetValue(V(kSizes[n % 2]), true, false);
        MassSetScope mass(*peer.manager);
        peer.manager->GetOptionFeature(sizeOption).SetValue(entry.GetValueId(), true, false);
        peer.manager->GetListOfFeatures(mediaSize).SetIsSpecified(true);
        peer.manager->GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).SetValue(entry.GetWidth());
        peer.manager->GetDimensionFeature(Path({kMediaCol, kMediaSize, kY})).SetValue(entry.GetLength());
        mass.End();
        ++n;
      });
}
BENCHMARK(BM_SizeChoiceThroughPageSizeChange)->Unit(benchmark::kMicrosecond);

void BM_PopulationWithTheMediaHandler(benchmark::State& state) {
  RunWithPeerRatio(
      state, "ratio_to_population_without_application_services",
      [] {
        Model model(true);
        benchmark::DoNotOptimize(model.manager.get());
      },
      [] {
        Model model(false);
        benchmark::DoNotOptimize(model.manager.get());
      });
}
BENCHMARK(BM_PopulationWithTheMediaHandler)->Unit(benchmark::kMillisecond);

}  // namespace
