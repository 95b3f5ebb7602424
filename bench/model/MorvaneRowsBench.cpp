// Benchmarks of the Morvane family's constraint set: one pass of the set (with its halftone and
// output sets) for the product ids QKBI and QAC into an integrator that keeps the definitions, as
// a ratio of the two; the population of a model of the features the rows act on with the set and
// without it; and that population with one constrained change beside libcups' whole PPD cycle.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintRows.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "KeepingIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "MorvaneConstraints.h"
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "PpdCycleRatio.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

using tlm::bench::KeepingIntegrator;

/// The halftone and output sets as the device interface calls them; the envelope rule's one row
/// belongs to the common sets and is left out.
class SetCalls : public morvane::MorvaneSetCalls {
 public:
  SetCalls(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device) : m_integrator(integrator), m_device(device) {}
  void AddOutputDestinationConstraints() override { morvane::AddMorvaneOutputDestinationRows(m_integrator, m_device); }
  void AddHalftoneConstraints() override { morvane::AddMorvaneHalftoneRows(m_integrator, m_device); }
  void AddEnvelopeUsabilityConstraints() override {}

 private:
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_device;
};

/// One pass of the set for `id` into `constraints`.
void Pass(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints,
                 char16_t const* id) {
  DeviceRowFacts facts;
  facts.productUniqueId = CXString(id);
  facts.modelName = CXString(u"Talmo Model 30");
  DeviceRowGuards device(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(), constraints, &facts);
  SetCalls calls(constraints, device);
  morvane::AddMorvaneRows(constraints, device, calls);
}

/// Runs `body` while a model with the media handler's features and services populates (the
/// size rows take its media handler); answers the model's definitions.
std::size_t RunInIntegration(std::function<void(SourceDataIntegratorInterfaces&)> const& body, bool change = false) {
  media_tests::Device device;
  device.integrate = body;
  media_tests::MediaModel model(device);
  model.Populate();
  if (change) model.Model().GetFeatures().GetOptionFeature(F(36)).SetValue(V(7902), true, false);
  ConstraintEngineMkII* engine = model.Model().GetConstraintEngineMkII();
  return engine ? engine->GetDefinitions().size() : 0;
}

void BM_MorvanePassQkbiAgainstQac(benchmark::State& state) {
  std::size_t qkbi = 0, qac = 0;
  RunInIntegration([&](SourceDataIntegratorInterfaces& integrator) {
    RunWithCpuRatios(
        state,
        [&] {
          KeepingIntegrator constraints;
          Pass(integrator, constraints, u"QKBI");
          qkbi = constraints.definitions.size();
          benchmark::DoNotOptimize(constraints.definitions.data());
        },
        std::pair{std::string("ratio_to_qac"), [&] {
                    KeepingIntegrator constraints;
                    Pass(integrator, constraints, u"QAC");
                    qac = constraints.definitions.size();
                    benchmark::DoNotOptimize(constraints.definitions.data());
                  }});
  });
  state.counters["qkbi_definitions"] = static_cast<double>(qkbi);
  state.counters["qac_definitions"] = static_cast<double>(qac);
}
BENCHMARK(BM_MorvanePassQkbiAgainstQac);

// The features the Morvane rows act on most: the job type and the hold, the colour effects and
// the undefined-source settings, sides and the driver's language.
constexpr LONG kJobType = 36, kHoldUntil = 153, kColorEffects = 115, kSides = 46, kPdl = 231;
constexpr LONG kColourSettings[] = {123, 125, 129, 131, 126, 128};

void DeclareFeatures(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  for (LONG feature : {kJobType, kHoldUntil, kColorEffects, kSides, kPdl}) caps.AddSupportedFeature(job, F(feature), true);
  auto values = [&](LONG feature, std::vector<LONG> const& numbers) {
    std::vector<ValueId> ids;
    for (LONG number : numbers) ids.push_back(V(number));
    caps.SetSupportedValues(FeatureIdWithContext(F(feature)), ids, false);
  };
  values(kJobType, {7890, 7902, 7900});
  values(kHoldUntil, {7090, 7091});
  values(kColorEffects, {5001, 5970, 5971});
  values(kSides, {5420, 5421});
  values(kPdl, {5001, 7360, 7363});
  for (LONG feature : kColourSettings) {
    caps.AddSupportedFeature(job, F(feature), true);
    values(feature, {5001, 6012, 6019});
  }
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(F(kJobType)).SetValue(V(7890), true, false);
  defaults.GetOptionFeature(F(kColorEffects)).SetValue(V(5970), true, false);
  defaults.GetOptionFeature(F(kPdl)).SetValue(V(7363), true, false);
  for (LONG feature : kColourSettings) defaults.GetOptionFeature(F(feature)).SetValue(V(6012), true, false);
}

/// Populates a model of the declared features, with the QKBI set or without it; with `change`,
/// one constrained change after: a held job. Answers the model's definitions.
std::size_t Populate(bool withSet, bool change) {
  return RunInIntegration(
      [&](SourceDataIntegratorInterfaces& integrator) {
        DeclareFeatures(integrator);
        if (withSet) Pass(integrator, integrator.GetConstraintsIntegrator(), u"QKBI");
      },
      change);
}

void BM_MorvanePopulationWithTheSetAgainstWithout(benchmark::State& state) {
  std::size_t definitions = 0;
  RunWithCpuRatios(
      state, [&] { definitions = Populate(true, false); },
      std::pair{std::string("ratio_to_population_without"), [&] { Populate(false, false); }});
  state.counters["definitions"] = static_cast<double>(definitions);
}
BENCHMARK(BM_MorvanePopulationWithTheSetAgainstWithout)->Unit(benchmark::kMillisecond);

void BM_MorvanePopulationAndOneChangeAgainstPpdCycle(benchmark::State& state) {
  PpdCyclePeer const* ppd = PpdCyclePeerOrSkip(state);
  if (!ppd) return;
  RunWithCpuRatios(
      state, [&] { Populate(true, true); },
      PpdCycleRatio(*ppd));
}
BENCHMARK(BM_MorvanePopulationAndOneChangeAgainstPpdCycle)->Unit(benchmark::kMillisecond);

}  // namespace
