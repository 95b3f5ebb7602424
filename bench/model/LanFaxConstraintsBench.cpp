// Benchmarks of the LAN-fax feature's constraint sets: its step for a Cavrel and a Sorvik device
// into a keeping integrator, per definition, beside the common device set's cost per definition;
// and a data model of a fax-capable device built and populated with the LAN-fax step beside the
// same model without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ForwardingIntegratorInterfaces.h"
#include "AttributeBytesListTranslator.h"
#include "CommonConstraints.h"
#include "ConstraintMkIIDefinition.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "DeviceRowGuards.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPagesServices.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// Keeps what it is given, as the engine would before it builds its constraints.
class Keeping : public IConstraintsIntegratorMkII {
 public:
  bool IsMkIIEngineInUse() override { return true; }
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    definitions.push_back(definition);
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};

/// A populated model's integrator interfaces with the definitions going to a keeping integrator.
using KeepingInterfaces = ForwardingIntegratorInterfaces;

constexpr LONG kJobType = 36, kNormalPrint = 7890, kFax = 7894;

/// A fax-capable device: the job types, the features of every family table and the guards' features.
class FaxDeviceSource : public DataSource {
 public:
  LanFaxVerticalFeature* lanFax = nullptr;  // runs the LAN-fax step while integrating, when set
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    FeatureIdWithContext const job;
    caps.AddSupportedFeature(job, F(kJobType), true);
    caps.SetSupportedValues(FeatureIdWithContext(F(kJobType)), {V(kNormalPrint), V(kFax)}, false);
    for (constraintrows::EntryTable const& table : constraintrows::GeneratedEntryTables())
      for (constraintrows::TableEntry const& entry : table.entries) caps.AddSupportedFeature(job, F(entry.feature), true);
    for (LONG feature : {673, 147, 154, 311, 152}) caps.AddSupportedFeature(job, F(feature), true);
    integrator.GetDefaultSettings().GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
    if (lanFax) {
      lanFax->IntegrateSourceData(integrator);
      lanFax->AddPrivateFeatures();
    }
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

DeviceRowFacts FamilyFacts(int family) {
  DeviceRowFacts facts;
  facts.family = family;
  facts.productUniqueId = CXString(u"QKAX");
  facts.pdlBits = 0x200;
  facts.productInfo["ZVTK_SUPPORT"] = CXString(u"1.0");
  return facts;
}

/// The common set's sets it calls: none adds a definition here.
class NoCalls : public commonconstraints::CommonSetCalls {
 public:
  void AddCollationFeatureSyncConstraints() override {}
  void AddCommonZVTKConstraints() override {}
  void AddXpsDriverConstraints() override {}
};

/// The LAN-fax step of a family into a keeping integrator, per definition, beside the common
/// device set (every guard true) per definition.
void BM_LanFaxStepPerDefinitionAgainstCommonSet(benchmark::State& state) {
  int const family = static_cast<int>(state.range(0));
  ProductData product;
  ProductStringLoader loader(product);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
  FaxDeviceSource source;
  std::vector<DataSource*> sources{&source};
  manager.PopulateFromSourceData(sources, false);
  DeviceRowFacts const facts = FamilyFacts(family);
  DeviceRowFacts common;
  common.supported[58] = true;
  for (LONG feature : {174, 179, 175}) {
    common.supportedPaths[{210, feature}] = true;
    common.supportedPaths[{753, 210, feature}] = false;
  }
  common.productUniqueId = CXString(u"QKAE");
  common.pdlBits = 0x80 | 0x200 | 0x400;
  common.autoConfiguration = true;
  NoCalls calls;
  std::size_t ours = 0, theirs = 0;
  RunWithCpuRatios(
      state,
      [&] {
        Keeping keep;
        KeepingInterfaces interfaces(manager, keep);
        LanFaxVerticalFeature lanFax;
        lanFax.Initialize(nullptr, &product, true);
        lanFax.SetConstraintRowFacts(facts);
        lanFax.IntegrateSourceData(interfaces);
        lanFax.AddLanFaxConstraintSets();
        ours += keep.definitions.size();
        benchmark::DoNotOptimize(keep.definitions.data());
      },
      std::pair{std::string("ratio_to_common_set"), [&] {
                  Keeping keep;
                  DeviceRowGuards device(nullptr, 0, nullptr, nullptr, keep, &common);
                  commonconstraints::AddCommonConstraintRows(keep, device, calls);
                  theirs += keep.definitions.size();
                  benchmark::DoNotOptimize(keep.definitions.data());
                }});
  // Per definition: the ratio of the totals scaled by the definitions each made.
  state.counters["definitions"] = state.iterations() ? static_cast<double>(ours) / state.iterations() : 0.0;
  state.counters["ratio_per_definition_to_common_set"] =
      ours ? state.counters["ratio_to_common_set"] * static_cast<double>(theirs) / static_cast<double>(ours) : 0.0;
}
BENCHMARK(BM_LanFaxStepPerDefinitionAgainstCommonSet)->Arg(8431)->Arg(8434);

/// A fax-capable device's model built and populated with the LAN-fax step beside without it.
void BM_FaxModelWithAndWithoutTheLanFaxStep(benchmark::State& state) {
  ProductData product;
  ProductStringLoader loader(product);
  DeviceRowFacts const facts = FamilyFacts(8434);
  auto build = [&](bool withLanFax) {
    LanFaxVerticalFeature lanFax;
    lanFax.Initialize(nullptr, &product, true);
    lanFax.SetConstraintRowFacts(facts);
    FaxDeviceSource source;
    if (withLanFax) source.lanFax = &lanFax;
    DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
    std::vector<DataSource*> sources{&source};
    manager.PopulateFromSourceData(sources, false);
    benchmark::DoNotOptimize(&manager);
  };
  RunWithCpuRatios(state, [&] { build(true); },
                   std::pair{std::string("ratio_to_without_lanfax"), [&] { build(false); }});
}
BENCHMARK(BM_FaxModelWithAndWithoutTheLanFaxStep)->Unit(benchmark::kMillisecond);

}  // namespace
