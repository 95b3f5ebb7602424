// Benchmark of the capabilities' support test: the same feature paths (depths 1 to 3, through
// contexts, job-ticket companions and a collection member) asked with the "<IsSupported>" cache,
// with its ratio to the same questions answered without it.
#include <benchmark/benchmark.h>

#include <vector>

#include "CapabilitiesManager.h"
#include "CapabilitiesManagerFixture.h"
#include "FakeDataModelServices.h"
#include "FeatureIdWithContext.h"
#include "PeerRatio.h"

namespace {

using namespace caps_fixture;

/// A capability model with three nested contexts and the paths asked about it.
class SupportModel {
 public:
  SupportModel() {
    const std::vector<FeatureId> plain = {Feat(kCopies), Feat(kMedia), Feat(kJobName), Feat(kCollate),
                                          Feat(kResolution), Feat(kMargin)};
    std::vector<FeatureId> top = plain;
    for (LONG context : {kTray, kFinishing, kBin}) top.push_back(Feat(context));
    m_caps.AddSupportedFeatures(FeatureIdWithContext(), top, true);
    for (LONG context : {kTray, kFinishing, kBin}) {
      m_caps.AddSupportedFeatures(Path({context}), plain, true);
      m_caps.AddSupportedFeature(Path({context}), Feat(kMediaType), true);
    }
    m_caps.AddSupportedFeature(Path({kFinishing}), Feat(kTray), true);
    m_caps.AddSupportedFeature(Path({kFinishing, kTray}), Feat(kBin), true);
    for (LONG feature : {kCopies, kMedia, kCollate, kMediaType, kUnknown}) {
      m_paths.push_back(Path({feature}));
      m_paths.push_back(Path({kTray, feature}));
      m_paths.push_back(Path({kTrayContext, feature}));
      m_paths.push_back(Path({kFinishing, kTray, feature}));
      m_paths.push_back(Path({kFinishing, kTray, kBin, feature}));
    }
  }

  /// Asks every path; answers how many are supported.
  int AskAll(bool useCache) const {
    int supported = 0;
    for (FeatureIdWithContext const& path : m_paths) supported += m_caps.IsFeatureSupported(path, useCache, useCache);
    return supported;
  }

 private:
  CapabilitiesManagerFixture m_dictionaries;
  FakeDataModelServices m_services;
  CapabilitiesManager m_caps{m_services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false,
                             &m_services.GetFeatureChangeObserverManagerRef()};
  std::vector<FeatureIdWithContext> m_paths;
};

void BM_CapabilitiesIsFeatureSupported(benchmark::State& state) {
  SupportModel model;
  model.AskAll(true);  // fills the cache
  RunWithPeerRatio(
      state, "cached/uncached", [&] { benchmark::DoNotOptimize(model.AskAll(true)); },
      [&] { benchmark::DoNotOptimize(model.AskAll(false)); });
}
BENCHMARK(BM_CapabilitiesIsFeatureSupported);

}  // namespace
