// Benchmarks of the Olvarin family's constraint set: its whole pass (the family's own sets, without
// the envelope, colour and job-ticket sets of other subsystems) for QKBG and QKAX into a keeping
// integrator, with the ratios of time and allocations; the finishing set alone for QKBD (media and
// sides over the job and its exception pages) and QKBG; and one change of the effective size
// cycling through every offered size, in a model with the finishing set beside one without it.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "AllocationCounters.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "OlvarinConstraints.h"
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// Keeps what it is given, as the engine does before it builds its constraints.
class KeepingIntegrator : public IConstraintsIntegratorMkII {
 public:
  bool IsMkIIEngineInUse() override { return true; }
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    definitions.push_back(definition);
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};

/// The models' tray sets, each its group of rows.
class TrayCalls : public olvarinconstraints::OlvarinTrayCalls {
 public:
  TrayCalls(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device)
      : m_integrator(integrator), m_device(device) {}
  void AddQKBD() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'D'); }
  void AddZ113() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'Z'); }
  void AddQKBG() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'G'); }
  void AddQKBF() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'F'); }
  void AddQKAX() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'X'); }
  void AddQKAY() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'Y'); }

 private:
  IConstraintsIntegratorMkII& m_integrator;
  constraintrows::GuardEnv& m_device;
};

/// The family's own sub-sets as the device interface calls them; the sets of other subsystems
/// add nothing here, and both capability questions answer supported.
class SetCalls : public olvarinconstraints::OlvarinSetCalls {
 public:
  SetCalls(IConstraintsIntegratorMkII& integrator, olvarinconstraints::MemberGuards& device)
      : m_integrator(integrator), m_device(device) {}
  bool IsSupportedAtJobLevel(tagFeatureEnum) override { return true; }
  void AddInstallableOpt() override { olvarinconstraints::AddInstallableOptRows(m_integrator, m_device); }
  void AddOutputDestination() override { olvarinconstraints::AddOutputDestinationRows(m_integrator, m_device); }
  void AddTray() override {
    TrayCalls calls(m_integrator, m_device);
    olvarinconstraints::AddOlvarinTrayRows(m_integrator, m_device, calls);
  }
  void AddBypassTrayFeedEdge() override { olvarinconstraints::AddOlvarinBypassRows(m_integrator, m_device); }
  void AddFinishing() override { olvarinconstraints::AddFinishingRows(m_integrator, m_device); }
  void AddEnvelopeSizeTypeBidirectional() override {}
  void AddNewColorUI() override {}
  void AddJobTicket() override { olvarinconstraints::AddJobTicketRows(m_integrator, m_device); }

 private:
  IConstraintsIntegratorMkII& m_integrator;
  olvarinconstraints::MemberGuards& m_device;
};

/// A device of product id `id` over the model's integrator interfaces (the size rows take its
/// media handler).
struct Device {
  Device(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints, char16_t const* id)
      : facts(Facts(id)),
        rows(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(), constraints, &facts),
        guards(rows, CXString(id)) {}
  static DeviceRowFacts Facts(char16_t const* id) {
    DeviceRowFacts facts;
    facts.productUniqueId = CXString(id);
    facts.pdlBits = 0x40;
    return facts;
  }
  DeviceRowFacts facts;
  DeviceRowGuards rows;
  olvarinconstraints::MemberGuards guards;
};

/// The whole Olvarin pass of `id` into `constraints`.
void Pass(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints, char16_t const* id) {
  Device device(integrator, constraints, id);
  SetCalls calls(constraints, device.guards);
  olvarinconstraints::AddOlvarinConstraintRows(constraints, device.guards, calls);
}

/// The finishing set of `id` alone into `constraints`.
void Finishing(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints, char16_t const* id) {
  Device device(integrator, constraints, id);
  olvarinconstraints::AddFinishingRows(constraints, device.guards);
}

/// Runs `body` while a model with the media handler's features and services populates.
void RunInIntegration(std::function<void(SourceDataIntegratorInterfaces&)> const& body) {
  media_tests::Device device;
  device.integrate = body;
  media_tests::MediaModel model(device);
  model.Populate();
}

using Step = void (*)(SourceDataIntegratorInterfaces&, IConstraintsIntegratorMkII&, char16_t const*);

/// `step` for `ours` beside `step` for `peer`: the time ratio, the allocation ratio and the
/// definitions of each.
void Compare(benchmark::State& state, Step step, char16_t const* ours, char16_t const* peer, std::string const& ratio) {
  std::size_t oursAllocations = 0, peerAllocations = 0, oursDefinitions = 0, peerDefinitions = 0;
  RunInIntegration([&](SourceDataIntegratorInterfaces& integrator) {
    RunWithCpuRatios(
        state,
        [&] {
          KeepingIntegrator constraints;
          std::size_t const before = BenchAllocations();
          step(integrator, constraints, ours);
          oursAllocations += BenchAllocations() - before;
          oursDefinitions = constraints.definitions.size();
          benchmark::DoNotOptimize(constraints.definitions.data());
        },
        std::pair{ratio, [&] {
                    KeepingIntegrator constraints;
                    std::size_t const before = BenchAllocations();
                    step(integrator, constraints, peer);
                    peerAllocations += BenchAllocations() - before;
                    peerDefinitions = constraints.definitions.size();
                    benchmark::DoNotOptimize(constraints.definitions.data());
                  }});
  });
  state.counters["definitions"] = static_cast<double>(oursDefinitions);
  state.counters["peer_definitions"] = static_cast<double>(peerDefinitions);
  state.counters["allocation_ratio"] =
      peerAllocations ? static_cast<double>(oursAllocations) / static_cast<double>(peerAllocations) : 0.0;
  state.counters["allocations_per_definition"] =
      oursDefinitions && state.iterations()
          ? static_cast<double>(oursAllocations) / static_cast<double>(oursDefinitions * state.iterations())
          : 0.0;
}

void BM_OlvarinPassQkbgAgainstQkax(benchmark::State& state) { Compare(state, Pass, u"QKBG", u"QKAX", "ratio_to_qkax"); }
BENCHMARK(BM_OlvarinPassQkbgAgainstQkax);

void BM_OlvarinFinishingQkbdAgainstQkbg(benchmark::State& state) {
  Compare(state, Finishing, u"QKBD", u"QKBG", "ratio_to_qkbg");
}
BENCHMARK(BM_OlvarinFinishingQkbdAgainstQkbg);

// The sizes the device offers, cycled through by the change: sheets in and out of the two-sided
// ranges, and an envelope.
constexpr LONG kSizes[] = {6430, 6436, 6435, 6439, 6452, 6454, 6459, 6441, 6431, 6432};
constexpr LONG kSizeOption = 168, kMediaCol = 210, kEffectiveCol = 477, kSides = 46;

/// A QKBD model offering the sizes and the sides, populated with the finishing set or without it.
class SizeModel {
 public:
  explicit SizeModel(bool withRows) {
    media_tests::Device device;
    device.sizes.assign(std::begin(kSizes), std::end(kSizes));
    device.integrate = [withRows](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kSides), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kSides)), {V(5420), V(5421)}, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kSides)).SetValue(V(5421), true, false);
      if (withRows) Finishing(integrator, integrator.GetConstraintsIntegrator(), u"QKBD");
    };
    m_model = std::make_unique<media_tests::MediaModel>(device);
    m_model->Populate();
  }
  /// Sets the effective size to each offered size in turn.
  void Cycle() {
    for (LONG size : kSizes)
      m_model->Model().GetOptionFeature(media_tests::Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(V(size), true, false);
  }
  std::size_t Definitions() {
    ConstraintEngineMkII* engine = m_model->Model().GetConstraintEngineMkII();
    return engine ? engine->GetDefinitions().size() : 0;
  }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
};

void BM_OlvarinSizeChangeWithTheFinishingRowsAgainstWithout(benchmark::State& state) {
  SizeModel with(true), without(false);
  RunWithCpuRatios(
      state, [&] { with.Cycle(); }, std::pair{std::string("ratio_to_without_rows"), [&] { without.Cycle(); }});
  state.counters["definitions"] = static_cast<double>(with.Definitions());
  state.counters["sizes_per_cycle"] = static_cast<double>(std::size(kSizes));
}
BENCHMARK(BM_OlvarinSizeChangeWithTheFinishingRowsAgainstWithout)->Unit(benchmark::kMillisecond);

}  // namespace
