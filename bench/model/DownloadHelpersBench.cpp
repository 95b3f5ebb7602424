// Benchmarks of the download helpers writing what a device reported into a data model: 20 custom
// paper types at the three media-type places, and 20 colour modes over the seven colour features,
// each reported with its ratio to setting the same supported values directly.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "K47CustomType.h"
#include "ManagerFixture.h"
#include "PeerRatio.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "VelmoorVCDs.h"

namespace {

using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

constexpr LONG kMediaType = 175, kMediaCol = 210, kEffectiveCol = 477, kInputTraysCol = 192;
constexpr LONG kColorFeatures[] = {123, 125, 129, 131, 143, 293, 295};

class BenchCustomType : public K47CustomType {
 public:
  ~BenchCustomType() override { ShutDownThreads(); }
  using K47CustomType::ApplyNames;
  using K47CustomType::SetCapabilitiesIntegrator;
};
class BenchVcds : public VelmoorVCDs {
 public:
  ~BenchVcds() override { ShutDownThreads(); }
  using VelmoorVCDs::ApplyModes;
  using VelmoorVCDs::SetCapabilitiesIntegrator;
};

std::vector<FeatureIdWithContext> MediaTypePlaces() {
  return {Path({kMediaCol, kMediaType}), Path({kEffectiveCol, kMediaCol, kMediaType}),
          Path({kInputTraysCol, kMediaCol, kMediaType})};
}

/// A model whose device declares `capabilities`.
struct Model {
  template <class Capabilities>
  explicit Model(Capabilities capabilities) : source("device", trace) {
    source.integrate = [capabilities](SourceDataIntegratorInterfaces& integrator) {
      capabilities(integrator.GetCapabilitiesIntegrator());
    };
    std::vector<DataSource*> sources{&source};
    fixture.manager->PopulateFromSourceData(sources, false);
  }
  ICapabilitiesIntegrator& Caps() { return fixture.manager->GetCapabilitiesIntegrator(); }

  ManagerFixture fixture;
  std::vector<std::string> trace;
  TracingDataSource source;
};

void BM_ApplyTwentyCustomTypes(benchmark::State& state) {
  tlm::testing::TempRoot root;
  Model model([](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol), F(kEffectiveCol), F(kInputTraysCol)}, true);
    caps.AddSupportedFeatures(Path({kEffectiveCol}), {F(kMediaCol)}, true);
    caps.AddSupportedFeatures(Path({kInputTraysCol}), {F(kMediaCol)}, true);
    for (FeatureIdWithContext const& place : MediaTypePlaces()) {
      caps.AddSupportedFeatures(*place.GetContext(), {F(kMediaType)}, true);
      caps.SetSupportedValues(place, {V(6800), V(6801)}, false);
    }
  });
  std::vector<CXString> names;
  for (int i = 1; i <= 7; ++i) names.emplace_back(("Custom Type " + std::to_string(i)).c_str());
  for (int i = 1; i <= 13; ++i) names.emplace_back(("Device Paper " + std::to_string(i)).c_str());
  BenchCustomType helper;
  helper.SetCapabilitiesIntegrator(&model.Caps());
  helper.ApplyNames(names);
  std::vector<ValueId> result;
  model.Caps().GetSupportedValues(MediaTypePlaces()[0], result);
  RunWithCpuRatios(
      state, [&] { helper.ApplyNames(names); },
      std::pair{std::string("ratio_to_setting_values"), [&] {
                  std::vector<ValueId> values;
                  model.Caps().GetSupportedValues(MediaTypePlaces()[0], values);
                  benchmark::DoNotOptimize(values);
                  for (FeatureIdWithContext const& place : MediaTypePlaces())
                    model.Caps().SetSupportedValues(place, result, false);
                }});
}
BENCHMARK(BM_ApplyTwentyCustomTypes)->Unit(benchmark::kMicrosecond);

void BM_ApplyTwentyColorModes(benchmark::State& state) {
  tlm::testing::TempRoot root;
  Model model([](ICapabilitiesIntegrator& caps) {
    std::vector<FeatureId> features;
    for (LONG f : kColorFeatures) features.push_back(F(f));
    caps.AddSupportedFeatures(FeatureIdWithContext(), features, true);
    std::vector<ValueId> values{V(6019)};
    for (LONG v = 6021; v <= 6040; ++v) values.push_back(V(v));
    for (LONG f : kColorFeatures) caps.SetSupportedValues(Path({f}), values, false);
  });
  // Ten CMYK modes in slots 1 to 10, then ten RGB modes in the same slots (the first of a slot counts).
  std::vector<VelmoorVCDs::_VCD> modes;
  for (int i = 0; i < 20; ++i)
    modes.push_back({CXString(("Mode " + std::to_string(i)).c_str()), i < 10 ? 0 : 1, i + 1, i % 10 + 1});
  BenchVcds helper;
  helper.SetCapabilitiesIntegrator(&model.Caps());
  helper.ApplyModes(modes);
  std::vector<std::vector<ValueId>> results;
  for (LONG f : kColorFeatures) {
    std::vector<ValueId> values;
    model.Caps().GetSupportedValues(Path({f}), values);
    results.push_back(values);
  }
  RunWithCpuRatios(
      state, [&] { helper.ApplyModes(modes); },
      std::pair{std::string("ratio_to_setting_values"), [&] {
                  for (std::size_t i = 0; i < std::size(kColorFeatures); ++i) {
                    std::vector<ValueId> values;
                    model.Caps().GetSupportedValues(Path({kColorFeatures[i]}), values);
                    benchmark::DoNotOptimize(values);
                    model.Caps().SetSupportedValues(Path({kColorFeatures[i]}), results[i], false);
                  }
                  for (int slot = 1; slot <= 10; ++slot)
                    model.Caps().ChangeValueDisplayString(V(6020 + slot), modes[slot - 1].name);
                }});
}
BENCHMARK(BM_ApplyTwentyColorModes)->Unit(benchmark::kMicrosecond);

}  // namespace
