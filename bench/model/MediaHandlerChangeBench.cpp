// Benchmarks of the media handler's change processing: a change of the supported media sizes with
// 50 and with 200 registered media-size conditions (each recomputed through
// GetSupportedMediaSizesInRange) against filtering the same sizes by the same bounds in a vector,
// and a bundle of 20 media changes delivered to the handler against the same writes in a model
// without the data model's own handlers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "CXString.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "DimensionFeatureRef.h"
#include "EngineTestHost.h"
#include "FeatureIdWithContext.h"
#include "FeatureInfo.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "MassSetScope.h"
#include "MediaHandler.h"
#include "MediaSizeConditionRegistry.h"
#include "MediaSizeRangeCondition.h"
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

constexpr LONG kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaType = 175, kMediaColor = 174,
               kMediaCol = 210, kEffectiveCol = 477, kFront = 180, kBack = 181;
// Twenty predefined sizes the device offers.
constexpr LONG kSizes[] = {6430, 6436, 6435, 6437, 6432, 6455, 6446, 6431, 6438, 6439,
                           6440, 6441, 6433, 6434, 6442, 6443, 6444, 6445, 6447, 6448};

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

class Device : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol), F(kEffectiveCol)}, true);
    caps.AddSupportedFeatures(Path({kMediaCol}), {F(kMediaSize), F(kSizeOption), F(kMediaType), F(kMediaColor),
                                                  F(kFront), F(kBack)},
                              true);
    caps.AddSupportedFeatures(Path({kMediaCol, kMediaSize}), {F(kX), F(kY)}, true);
    std::vector<ValueId> sizes;
    for (LONG size : kSizes) sizes.push_back(V(size));
    caps.SetSupportedValues(Path({kMediaCol, kSizeOption}), sizes, false);
    caps.SetSupportedValues(Path({kMediaCol, kMediaType}), {V(6801), V(6806)}, false);
    caps.SetSupportedValues(Path({kMediaCol, kMediaColor}), {V(6750), V(6775)}, false);
    for (LONG coating : {kFront, kBack}) caps.SetSupportedValues(Path({kMediaCol, coating}), {V(6930), V(6931)}, false);
    caps.SetDimensionRange(Path({kMediaCol, kMediaSize, kX}), Mm(50), Mm(330));
    caps.SetDimensionRange(Path({kMediaCol, kMediaSize, kY}), Mm(50), Mm(500));
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

struct Model {
  explicit Model(bool ownSources = true)
      : loader(product),
        application(&loader, false),
        manager(std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader,
                                                   &application, false, false)) {
    std::vector<DataSource*> sources{&device};
    manager->PopulateFromSourceData(sources, ownSources);
  }
  ProductData product;
  ProductStringLoader loader;
  ApplicationFeatureServices application;
  Device device;
  std::unique_ptr<DataModelManager> manager;
};

// The bounds of the i-th condition: ranges that shift with i, so the sets differ.
struct Bounds {
  double minP, maxP, minX, maxX;
};
Bounds BoundsOf(int i) { return {100.0 + i % 50, 300.0 + i % 120, 80.0 + i % 40, 220.0 + i % 90}; }

// Whether a lies within [lo, hi], a bound counting when both round to the same millimetre.
bool Within(double a, double lo, double hi) {
  auto mm = [](double v) { return static_cast<long>(v + 0.499999); };
  return (a > lo || mm(a) == mm(lo)) && (a < hi || mm(a) == mm(hi));
}

void BM_SupportedSizesChangeWithConditions(benchmark::State& state) {
  int const conditions = static_cast<int>(state.range(0));
  Model model;
  MediaHandler& media = model.manager->GetMediaHandler();
  FeatureIdWithContext const option = Path({kMediaCol, kSizeOption});
  FeatureIdWithContext const typePath = Path({kMediaCol, kMediaType});
  SharedPtr<IConstraintEngineMkIIHost> host(new engine_test::EngineTestHost);
  ConstraintEngineMkII engine(host);
  engine.AssignOrderNumber(option);
  engine.AssignOrderNumber(typePath);
  std::vector<std::unique_ptr<ConstraintMkII>> constraints;
  for (int i = 0; i < conditions; ++i) {
    Bounds const b = BoundsOf(i);
    MediaSizeRangeCondition const condition(ConstrainableFeature(option), EQUAL_TO, Mm(b.minP), Mm(b.maxP),
                                            Mm(b.minX), Mm(b.maxX), media, ConditionOptions());
    MultiValueCondition const partner(ConstrainableFeature(typePath), NOT_EQUAL_TO, ValSet(), ConditionOptions());
    std::vector<SharedPtr<FeatureInfo>> records{FeatureInfo::CreateFeatureInfo(option, &engine),
                                                FeatureInfo::CreateFeatureInfo(typePath, &engine)};
    constraints.push_back(std::make_unique<ConstraintMkII>(&engine, condition, partner, ConstraintMkIIOptions(),
                                                           CXString(), CXString(), records));
  }
  // The peer's vector: the same sizes' sides, filtered by the same bounds.
  struct Side {
    LONG value;
    double width, length;
  };
  std::vector<Side> sides;
  PageSizeDictionary& dictionary = model.application.GetPageSizeDictionary();
  for (LONG size : kSizes) {
    PageSizeDictionaryEntry const& e = dictionary.GetPageSizeEntryRef(V(size));
    sides.push_back({size, e.GetWidth().GetDoubleValue(Dimension::MMs), e.GetLength().GetDoubleValue(Dimension::MMs)});
  }
  std::vector<ValueId> all, fewer;
  for (LONG size : kSizes) all.push_back(V(size));
  fewer.assign(all.begin(), all.end() - 1);
  ICapabilitiesIntegrator& caps = model.manager->GetCapabilitiesIntegrator();
  std::size_t n = 0, kept = 0;
  RunWithCpuRatios(
      state, [&] { caps.SetSupportedValues(option, ++n % 2 ? fewer : all, false); },
      std::make_pair(std::string("ratio_to_vector_filter"), [&] {
        std::size_t const count = n % 2 ? sides.size() - 1 : sides.size();
        for (int i = 0; i < conditions; ++i) {
          Bounds const b = BoundsOf(i);
          std::vector<LONG> set;
          for (std::size_t s = 0; s < count; ++s) {
            Side const& side = sides[s];
            if ((Within(side.width, b.minP, b.maxP) && Within(side.length, b.minX, b.maxX)) ||
                (Within(side.width, b.minX, b.maxX) && Within(side.length, b.minP, b.maxP)))
              set.push_back(side.value);
          }
          kept += set.size();
        }
        benchmark::DoNotOptimize(kept);
      }));
  std::size_t calls = 0;
  for (auto const& entry : media.GetMediaSizeRangeConditions().Entries())
    if (entry.condition.Get()->GetMediaSizeOptionFeature().Get()->IsEqual(option)) ++calls;
  state.counters["range_calls_per_change"] = static_cast<double>(calls);
}
BENCHMARK(BM_SupportedSizesChangeWithConditions)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// Twenty media changes in one mass change: the output size, the media type, colour and coatings.
void TwentyMediaChanges(DataModelManager& model, std::size_t n) {
  MassSetScope mass(model);
  for (int i = 0; i < 5; ++i) {
    bool const odd = (n + i) % 2 != 0;
    model.GetOptionFeature(Path({kMediaCol, kSizeOption})).SetValue(V(kSizes[(n + i) % 20]), true, false);
    model.GetOptionFeature(Path({kMediaCol, kMediaType})).SetValue(V(odd ? 6801 : 6806), true, false);
    model.GetOptionFeature(Path({kMediaCol, kMediaColor})).SetValue(V(odd ? 6750 : 6775), true, false);
    model.GetOptionFeature(Path({kMediaCol, odd ? kFront : kBack})).SetValue(V(odd ? 6930 : 6931), true, false);
  }
  mass.End();
}

void BM_BundleOfMediaChanges(benchmark::State& state) {
  Model ours, peer(false);
  std::size_t n = 0;
  RunWithCpuRatios(
      state, [&] { TwentyMediaChanges(*ours.manager, ++n); },
      std::make_pair(std::string("ratio_to_writes_without_handlers"), [&] { TwentyMediaChanges(*peer.manager, n); }));
}
BENCHMARK(BM_BundleOfMediaChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
