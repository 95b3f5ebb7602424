// Benchmarks of the Cavrel family's constraint set: its whole pass for QKAB and QKAC beside an id
// no step lists, into a keeping integrator; the single models' sets of QKAM, QKAB and QKAC; the
// engine's preparation of the family's media-size conditions beside a plain loop over the same
// sizes and bounds; and a Cavrel device's model populated with its device interface and changed
// once under its constraints, beside the same model without the family's set and beside libcups'
// whole PPD cycle.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ApplicationFeatureServices.h"
#include "CavrelConstraints.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ConstraintRows.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "EngineTestHost.h"
#include "FeatureId.h"
#include "FeatureInfo.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "KeepingIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "MediaHandler.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"
#include "MultiValueCondition.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "PageSizeDictionaryEntry.h"
#include "PeerRatio.h"
#include "PpdCycleRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

using tlm::bench::KeepingIntegrator;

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

/// The definitions of the single models' sets `members`, in the order given.
std::size_t ModelSets(MediaHandler& handler, std::initializer_list<cavrelconstraints::Member> members) {
  KeepingIntegrator integrator;
  BenchDevice device(handler);
  cavrelconstraints::CavrelIdentity const identity{CXString(u"QKAM"), CXString(u"Bench Model"), true};
  cavrelconstraints::IdentityGuards guards(identity, device);
  FamilyCalls calls(integrator, guards);
  for (cavrelconstraints::Member member : members) cavrelconstraints::AddFamilySet(member, integrator, guards, calls);
  benchmark::DoNotOptimize(integrator.definitions.data());
  return integrator.definitions.size();
}

void BM_CavrelSingleModelSets(benchmark::State& state) {
  using M = cavrelconstraints::Member;
  ProductData product;
  ProductStringLoader loader(product);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
  MediaHandler& handler = manager.GetMediaHandler();
  std::size_t qkam = 0, qkab = 0, qkac = 0;
  RunWithCpuRatios(
      state, [&] { qkam = ModelSets(handler, {M::QKAM}); },
      std::pair{std::string("qkam_to_qkab"),
                [&] {
                  qkab = ModelSets(handler, {M::QKABOutputDestination, M::QKABInstallableOpt, M::QKABPageDelivery,
                                             M::QKABTray});
                }},
      std::pair{std::string("qkam_to_qkac"), [&] {
                  qkac = ModelSets(handler, {M::QKACOutputDestination, M::QKACOutputDestination2,
                                             M::QKACOutputDestination3, M::QKACInstallableOpt, M::QKACTray});
                }});
  state.counters["definitions_qkam"] = static_cast<double>(qkam);
  state.counters["definitions_qkab"] = static_cast<double>(qkab);
  state.counters["definitions_qkac"] = static_cast<double>(qkac);
}
BENCHMARK(BM_CavrelSingleModelSets);

// Sizes a Cavrel device offers, sheets, cards and envelopes among them.
constexpr LONG kBenchSizes[] = {6430, 6431, 6432, 6433, 6434, 6435, 6436, 6437, 6438, 6439, 6440, 6441, 6442, 6443,
                                6444, 6445, 6446, 6447, 6448, 6449, 6451, 6452, 6454, 6455, 6459, 6461, 6462, 6463};

/// A device offering kBenchSizes in its media collection.
class SizesDevice : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {media_tests::F(210)}, true);
    caps.AddSupportedFeatures(media_tests::Path({210}), {media_tests::F(164), media_tests::F(168)}, true);
    caps.AddSupportedFeatures(media_tests::Path({210, 164}), {media_tests::F(172), media_tests::F(173)}, true);
    std::vector<ValueId> sizes;
    for (LONG size : kBenchSizes) sizes.push_back(media_tests::V(size));
    caps.SetSupportedValues(media_tests::Path({210, 168}), sizes, false);
    caps.SetDimensionRange(media_tests::Path({210, 164, 172}), Dimension(Number(50), Dimension::MMs),
                           Dimension(Number(500), Dimension::MMs));
    caps.SetDimensionRange(media_tests::Path({210, 164, 173}), Dimension(Number(50), Dimension::MMs),
                           Dimension(Number(1000), Dimension::MMs));
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

/// Every media-size condition of the family's rows, common and per model.
std::vector<constraintrows::ConditionRecord const*> FamilySizeConditions() {
  std::vector<constraintrows::ConditionRecord const*> found;
  for (char const* set : {"cavrel", "cavrelModels"})
    for (constraintrows::RowRecord const& row : constraintrows::RowSet(set))
      for (auto side : {row.trigger, row.target})
        for (constraintrows::ConditionRecord const& condition : side)
          if (condition.kind == constraintrows::ConditionKind::SizeType ||
              condition.kind == constraintrows::ConditionKind::SizeRange)
            found.push_back(&condition);
  return found;
}

// Whether a lies within [lo, hi] in millimetres, a bound counting when both round alike.
bool WithinMm(double a, double lo, double hi) {
  auto mm = [](double v) { return static_cast<long>(v + 0.499999); };
  return (a > lo || mm(a) == mm(lo)) && (a < hi || mm(a) == mm(hi));
}

void BM_CavrelSizeConditionPreparation(benchmark::State& state) {
  ProductData product;
  ProductStringLoader loader(product);
  ApplicationFeatureServices application(&loader, false);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, &application, false, false);
  SizesDevice device;
  std::vector<DataSource*> sources{&device};
  manager.PopulateFromSourceData(sources, true);
  MediaHandler& media = manager.GetMediaHandler();
  FeatureIdWithContext const option = media_tests::Path({210, 168});
  FeatureIdWithContext const partnerPath = media_tests::Path({210, 175});
  SharedPtr<IConstraintEngineMkIIHost> host(new engine_test::EngineTestHost);
  ConstraintEngineMkII engine(host);
  engine.AssignOrderNumber(option);
  engine.AssignOrderNumber(partnerPath);
  std::vector<constraintrows::ConditionRecord const*> const conditions = FamilySizeConditions();
  // The engine's side: each condition prepared in a constraint, which registers it with the media
  // handler and has its set of sizes computed.
  auto prepare = [&] {
    std::vector<std::unique_ptr<ConstraintMkII>> constraints;
    for (constraintrows::ConditionRecord const* record : conditions) {
      auto const comparison = static_cast<tagComparisonEnum>(record->comparison);
      MultiValueCondition const partner(ConstrainableFeature(partnerPath), NOT_EQUAL_TO, ValSet(), ConditionOptions());
      std::vector<SharedPtr<FeatureInfo>> records{FeatureInfo::CreateFeatureInfo(option, &engine),
                                                  FeatureInfo::CreateFeatureInfo(partnerPath, &engine)};
      if (record->kind == constraintrows::ConditionKind::SizeType) {
        MediaSizeTypeCondition const condition(ConstrainableFeature(option), comparison,
                                               static_cast<PageSizeTypeEnum>(record->values[0]), media,
                                               ConditionOptions());
        constraints.push_back(std::make_unique<ConstraintMkII>(&engine, condition, partner, ConstraintMkIIOptions(),
                                                               CXString(), CXString(), records));
      } else {
        auto const unit = static_cast<Dimension::UnitsEnum>(record->unit);
        MediaSizeRangeCondition const condition(
            ConstrainableFeature(option), comparison, Dimension(Number(record->bounds[0]), unit),
            Dimension(Number(record->bounds[1]), unit), Dimension(Number(record->bounds[2]), unit),
            Dimension(Number(record->bounds[3]), unit), media, ConditionOptions());
        constraints.push_back(std::make_unique<ConstraintMkII>(&engine, condition, partner, ConstraintMkIIOptions(),
                                                               CXString(), CXString(), records));
      }
    }
    benchmark::DoNotOptimize(constraints.data());
  };
  // The plain loop: the same sizes' types and sides, tested against the same types and bounds.
  struct Size {
    LONG value;
    PageSizeTypeEnum type;
    double width, length;
  };
  std::vector<Size> sizes;
  PageSizeDictionary& dictionary = application.GetPageSizeDictionary();
  for (LONG size : kBenchSizes) {
    PageSizeDictionaryEntry const& e = dictionary.GetPageSizeEntryRef(media_tests::V(size));
    sizes.push_back({size, e.GetType(), e.GetWidth().GetDoubleValue(Dimension::MMs),
                     e.GetLength().GetDoubleValue(Dimension::MMs)});
  }
  std::size_t kept = 0;
  auto loop = [&] {
    for (constraintrows::ConditionRecord const* record : conditions) {
      std::vector<LONG> set;
      for (Size const& size : sizes) {
        bool member = false;
        if (record->kind == constraintrows::ConditionKind::SizeType) {
          LONG const type = record->values[0];
          member = type == 25009 ? size.type == 25003 || size.type == 25007 : size.type == type;
        } else {
          double const* b = record->bounds;
          member = (WithinMm(size.width, b[0], b[1]) && WithinMm(size.length, b[2], b[3])) ||
                   (WithinMm(size.width, b[2], b[3]) && WithinMm(size.length, b[0], b[1]));
        }
        if (member) set.push_back(size.value);
      }
      kept += set.size();
    }
    benchmark::DoNotOptimize(kept);
  };
  RunWithCpuRatios(state, prepare, std::pair{std::string("ratio_to_plain_loop"), loop});
  state.counters["size_conditions"] = static_cast<double>(conditions.size());
}
BENCHMARK(BM_CavrelSizeConditionPreparation)->Unit(benchmark::kMicrosecond);

void BM_CavrelModelPopulationAndOneChange(benchmark::State& state) {
  PpdCyclePeer const* ppd = PpdCyclePeerOrSkip(state);
  if (!ppd) return;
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
      PpdCycleRatio(*ppd));
  state.counters["definitions"] = static_cast<double>(definitions);
}
BENCHMARK(BM_CavrelModelPopulationAndOneChange)->Unit(benchmark::kMillisecond);

}  // namespace
