// Benchmarks of the Cavrel family's constraint set: its whole pass for QKAB and QKAC beside an id
// no step lists, into a keeping integrator; and a Cavrel device's model populated with its device
// interface and changed once under its constraints, beside the same model without the family's
// set and beside libcups' whole PPD cycle.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "CavrelConstraints.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "PpdCyclePeer.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

class KeepingIntegrator : public IConstraintsIntegratorMkII {
 public:
  bool IsMkIIEngineInUse() override { return true; }
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    definitions.push_back(definition);
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};

/// The family's own sets build their rows; the sets of other subsystems add nothing here.
class FamilyCalls : public cavrelconstraints::CavrelSetCalls {
 public:
  FamilyCalls(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& identity)
      : m_integrator(integrator), m_identity(identity) {}
  void Call(cavrelconstraints::Member member) override {
    if (cavrelconstraints::IsFamilySet(member)) cavrelconstraints::AddFamilySet(member, m_integrator, m_identity, *this);
  }

 private:
  IConstraintsIntegratorMkII& m_integrator;
  constraintrows::GuardEnv& m_identity;
};

/// The device's answers with a data model's media handler for the size rows.
class BenchDevice : public constraintrows::GuardEnv {
 public:
  explicit BenchDevice(MediaHandler& handler) : m_handler(handler) {}
  CXString GetProductUniqueId() override { return CXString(); }
  CXString GetModelName() override { return CXString(); }
  std::uint64_t GetPdlBits() override { return 0x200; }
  bool IsColorDevice() override { return true; }
  bool IsMkIIEngineInUse() override { return true; }
  bool IsFeatureSupported(tagFeatureEnum) override { return true; }
  MediaHandler& GetMediaHandler() override { return m_handler; }

 private:
  MediaHandler& m_handler;
};

std::size_t CavrelPass(MediaHandler& handler, char16_t const* id) {
  KeepingIntegrator integrator;
  BenchDevice device(handler);
  cavrelconstraints::CavrelIdentity const identity{CXString(id), CXString(u"Bench Model"), true};
  cavrelconstraints::IdentityGuards guards(identity, device);
  FamilyCalls calls(integrator, guards);
  cavrelconstraints::AddCavrelConstraintRows(integrator, guards, calls);
  benchmark::DoNotOptimize(integrator.definitions.data());
  return integrator.definitions.size();
}

void BM_CavrelPassByProductId(benchmark::State& state) {
  ProductData product;
  ProductStringLoader loader(product);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
  MediaHandler& handler = manager.GetMediaHandler();
  std::size_t qkab = 0, qkac = 0, other = 0;
  RunWithCpuRatios(
      state, [&] { other = CavrelPass(handler, u"QKZZ"); },
      std::pair{std::string("unlisted_to_qkab"), [&] { qkab = CavrelPass(handler, u"QKAB"); }},
      std::pair{std::string("unlisted_to_qkac"), [&] { qkac = CavrelPass(handler, u"QKAC"); }});
  state.counters["definitions_qkab"] = static_cast<double>(qkab);
  state.counters["definitions_qkac"] = static_cast<double>(qkac);
  state.counters["definitions_unlisted"] = static_cast<double>(other);
}
BENCHMARK(BM_CavrelPassByProductId);

void BM_CavrelModelPopulationAndOneChange(benchmark::State& state) {
  static PpdCyclePeer const ppd;
  if (!ppd.IsReady()) {
    state.SkipWithError(ppd.GetError().c_str());
    return;
  }
  std::size_t definitions = 0;
  auto populate = [&](int family) {
    DeviceRowFacts facts;
    facts.productUniqueId = CXString(u"QKAE");
    facts.family = family;
    facts.colour = true;
    DeviceInterface device(u"Bench", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
    device.SetConstraintRowFacts(facts);
    // The media handler's model: sheet and envelope sizes in the job's and the effective media,
    // the driver's language and the printer resolutions the first rows narrow.
    media_tests::Device media;
    media.sizes = {media_tests::kLetter, media_tests::kA4, 6441, 6442, 6443};
    media.extra = [](ICapabilitiesIntegrator& caps) {
      caps.AddSupportedFeatures(FeatureIdWithContext(), {media_tests::F(231), media_tests::F(470)}, true);
      caps.SetSupportedValues(media_tests::Path({231}), {media_tests::V(7360), media_tests::V(7361), media_tests::V(7363)},
                              false);
      caps.SetSupportedValues(media_tests::Path({470}), {media_tests::V(5020), media_tests::V(5023),
                                                         media_tests::V(5026), media_tests::V(5027)},
                              false);
    };
    media.integrate = [&device](SourceDataIntegratorInterfaces& integrator) {
      integrator.GetDefaultSettings().GetOptionFeature(media_tests::F(231)).SetValue(media_tests::V(7363), true, false);
      device.IntegrateSourceData(integrator);
    };
    media_tests::MediaModel model(media);
    model.Populate();
    // One constrained change: PCL 5 narrows the printer resolution.
    model.Model().GetFeatures().GetOptionFeature(media_tests::F(231)).SetValue(media_tests::V(7361), true, false);
    if (family == 8431 && model.Model().GetConstraintEngineMkII())
      definitions = model.Model().GetConstraintEngineMkII()->GetDefinitions().size();
    benchmark::DoNotOptimize(&model);
  };
  RunWithCpuRatios(
      state, [&] { populate(8431); },
      // The same device of no family: everything but the Cavrel entry's pass.
      std::pair{std::string("ratio_to_population_without"), [&] { populate(5001); }},
      std::pair{std::string("ratio_to_ppd_cycle"), [&] { benchmark::DoNotOptimize(ppd.Cycle()); }});
  state.counters["definitions"] = static_cast<double>(definitions);
  state.counters["ppd_constraints"] = static_cast<double>(ppd.GetConstraints());
}
BENCHMARK(BM_CavrelModelPopulationAndOneChange)->Unit(benchmark::kMillisecond);

}  // namespace
