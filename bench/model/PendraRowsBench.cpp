// Benchmarks of the Pendra family's constraint set: one pass of the set for the product QKBN with
// the colour-option set after it, into an integrator that keeps the definitions, as a ratio to
// the Pendra set alone; the population of a model of the features the rows act on with both sets
// and without them; and that population with one constrained change beside libcups' PPD cycle.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ColorOptionsConstraints.h"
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
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "PendraConstraints.h"
#include "PpdCycleRatio.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

constexpr int kPendra = 8430;
constexpr auto kPrintJotf = static_cast<tagFeatureEnum>(286);

using tlm::bench::KeepingIntegrator;

/// The sub-sets and questions as the device interface makes them.
class SetCalls : public pendraconstraints::PendraSetCalls {
 public:
  SetCalls(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device) : m_integrator(integrator), m_device(device) {}
  bool IsColorDevice() override { return m_device.IsColorDevice(); }
  bool IsMkIIEngineInUse() override { return m_device.IsMkIIEngineInUse(); }
  bool IsJobTicketSupported() override { return m_device.IsFeatureSupported(kPrintJotf); }
  void AddColorOptions() override { pendraconstraints::AddColorOptionRows(m_integrator, m_device); }
  void AddOutputDestination() override { pendraconstraints::AddOutputDestinationRows(m_integrator, m_device); }
  void AddJobTicket() override { pendraconstraints::AddJobTicketRows(m_integrator, m_device); }

 private:
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_device;
};

/// One pass of the Pendra set for QKBN (a colour PostScript device with the job ticket) into
/// `constraints`, with the colour-option set after it when `withColour`.
void Pass(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints, bool withColour) {
  DeviceRowFacts facts;
  facts.productUniqueId = CXString(u"QKBN");
  facts.modelName = CXString(u"Talmo Model 25");
  facts.pdlBits = 0x200;
  facts.colour = true;
  facts.mkII = true;
  facts.supported[kPrintJotf] = true;
  facts.required[125] = false;
  DeviceRowGuards device(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(), constraints, &facts);
  CXString id = device.GetProductUniqueId();
  CXString model = device.GetModelName();
  pendraconstraints::MemberGuards guards(device, std::move(id), std::move(model));
  SetCalls calls(constraints, device);
  pendraconstraints::AddPendraConstraintRows(constraints, guards, calls);
  if (withColour) colouroptions::AddColourOptionRows(constraints, device, [] { return kPendra; });
}

/// Runs `body` while a model with the media handler's features and services populates (the
/// size rows take its media handler); answers the model's definitions.
std::size_t RunInIntegration(std::function<void(SourceDataIntegratorInterfaces&)> const& body, bool change = false) {
  media_tests::Device device;
  device.integrate = body;
  media_tests::MediaModel model(device);
  model.Populate();
  // One constrained change: a proof print, which the job-name rows and the stored-job rows watch.
  if (change) model.Model().GetFeatures().GetOptionFeature(F(36)).SetValue(V(7899), true, false);
  ConstraintEngineMkII* engine = model.Model().GetConstraintEngineMkII();
  return engine ? engine->GetDefinitions().size() : 0;
}

void BM_PendraPassQkbnWithColourOptionsAgainstAlone(benchmark::State& state) {
  std::size_t both = 0, alone = 0;
  RunInIntegration([&](SourceDataIntegratorInterfaces& integrator) {
    RunWithCpuRatios(
        state,
        [&] {
          KeepingIntegrator constraints;
          Pass(integrator, constraints, true);
          both = constraints.definitions.size();
          benchmark::DoNotOptimize(constraints.definitions.data());
        },
        std::pair{std::string("ratio_to_pendra_alone"), [&] {
                    KeepingIntegrator constraints;
                    Pass(integrator, constraints, false);
                    alone = constraints.definitions.size();
                    benchmark::DoNotOptimize(constraints.definitions.data());
                  }});
  });
  state.counters["definitions"] = static_cast<double>(both);
  state.counters["pendra_definitions"] = static_cast<double>(alone);
}
BENCHMARK(BM_PendraPassQkbnWithColourOptionsAgainstAlone);

// The features the Pendra rows act on most: the job type, sides, the driver's language, the
// colour effects, the print quality and the collation.
constexpr LONG kJobType = 36, kSides = 46, kPdl = 231, kColorEffects = 115, kQuality = 52, kCollation = 6;

void DeclareFeatures(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  for (LONG feature : {kJobType, kSides, kPdl, kColorEffects, kQuality, kCollation})
    caps.AddSupportedFeature(job, F(feature), true);
  auto values = [&](LONG feature, std::vector<LONG> const& numbers) {
    std::vector<ValueId> ids;
    for (LONG number : numbers) ids.push_back(V(number));
    caps.SetSupportedValues(FeatureIdWithContext(F(feature)), ids, false);
  };
  values(kJobType, {7890, 7893, 7899});
  values(kSides, {5420, 5421});
  values(kPdl, {5001, 7361, 7363});
  values(kColorEffects, {5001, 5970, 5971});
  values(kQuality, {5471, 5472});
  values(kCollation, {5410, 5411});
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(F(kJobType)).SetValue(V(7890), true, false);
  defaults.GetOptionFeature(F(kPdl)).SetValue(V(7363), true, false);
  defaults.GetOptionFeature(F(kColorEffects)).SetValue(V(5970), true, false);
}

/// Populates a model of the declared features, with the QKBN sets or without them; with
/// `change`, one constrained change after. Answers the model's definitions.
std::size_t Populate(bool withSets, bool change) {
  return RunInIntegration(
      [&](SourceDataIntegratorInterfaces& integrator) {
        DeclareFeatures(integrator);
        if (withSets) Pass(integrator, integrator.GetConstraintsIntegrator(), true);
      },
      change);
}

void BM_PendraPopulationWithTheSetsAgainstWithout(benchmark::State& state) {
  std::size_t definitions = 0;
  RunWithCpuRatios(
      state, [&] { definitions = Populate(true, false); },
      std::pair{std::string("ratio_to_population_without"), [&] { Populate(false, false); }});
  state.counters["definitions"] = static_cast<double>(definitions);
}
BENCHMARK(BM_PendraPopulationWithTheSetsAgainstWithout)->Unit(benchmark::kMillisecond);

void BM_PendraPopulationAndOneChangeAgainstPpdCycle(benchmark::State& state) {
  PpdCyclePeer const* ppd = PpdCyclePeerOrSkip(state);
  if (!ppd) return;
  RunWithCpuRatios(
      state, [&] { Populate(true, true); },
      PpdCycleRatio(*ppd));
}
BENCHMARK(BM_PendraPopulationAndOneChangeAgainstPpdCycle)->Unit(benchmark::kMillisecond);

}  // namespace
