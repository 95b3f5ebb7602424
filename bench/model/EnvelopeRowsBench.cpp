// Benchmark of the envelope size-type rules' preparation: the engine specialising their six
// size-type conditions over a device of up to 90 supported sizes (every size the page-size
// dictionary holds, 87 today, envelopes among them), each condition registering with the
// media handler and having its set of envelope sizes computed, beside a plain scan of the same
// sizes' page-size types.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ApplicationFeatureServices.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "ConstraintRows.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "EngineTestHost.h"
#include "FeatureInfo.h"
#include "ICapabilitiesIntegrator.h"
#include "MediaHandler.h"
#include "MediaSizeTypeCondition.h"
#include "MultiValueCondition.h"
#include "Number.h"
#include "PageSizeDictionary.h"
#include "PageSizeDictionaryEntry.h"
#include "PeerRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;

constexpr std::size_t kSupportedSizes = 90;

/// A device offering `sizes` in its media collection.
class ManySizesDevice : public DataSource {
 public:
  explicit ManySizesDevice(std::vector<LONG> sizes) : m_sizes(std::move(sizes)) {}
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {media_tests::F(210)}, true);
    caps.AddSupportedFeatures(media_tests::Path({210}), {media_tests::F(164), media_tests::F(168)}, true);
    caps.AddSupportedFeatures(media_tests::Path({210, 164}), {media_tests::F(172), media_tests::F(173)}, true);
    std::vector<ValueId> values;
    for (LONG size : m_sizes) values.push_back(media_tests::V(size));
    caps.SetSupportedValues(media_tests::Path({210, 168}), values, false);
    caps.SetDimensionRange(media_tests::Path({210, 164, 172}), Dimension(Number(20), Dimension::MMs),
                           Dimension(Number(1500), Dimension::MMs));
    caps.SetDimensionRange(media_tests::Path({210, 164, 173}), Dimension(Number(20), Dimension::MMs),
                           Dimension(Number(3000), Dimension::MMs));
  }
  void UpdateCurrentSettings(FeatureServices&) override {}

 private:
  std::vector<LONG> m_sizes;
};

/// The first `count` sizes of the page-size dictionary, envelopes among them.
std::vector<LONG> PredefinedSizes(PageSizeDictionary const& dictionary, std::size_t count) {
  std::vector<LONG> sizes;
  for (PageSizeDictionaryEntry const* entry : dictionary.GetEntriesInOrder()) {
    if (sizes.size() == count) break;
    if (entry->IsFlaggedForDeletion()) continue;
    LONG const value = entry->GetValueId().GetValueEnum();
    if (value == 5001 || value == 6732) continue;
    sizes.push_back(value);
  }
  return sizes;
}

void BM_EnvelopeRowsPreparedOverTheDictionarysSizes(benchmark::State& state) {
  ProductData product;
  ProductStringLoader loader(product);
  ApplicationFeatureServices application(&loader, false);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, &application, false, false);
  std::vector<LONG> const sizes = PredefinedSizes(application.GetPageSizeDictionary(), kSupportedSizes);
  ManySizesDevice device(sizes);
  std::vector<DataSource*> sources{&device};
  manager.PopulateFromSourceData(sources, true);
  MediaHandler& media = manager.GetMediaHandler();
  FeatureIdWithContext const option = media_tests::Path({210, 168});
  FeatureIdWithContext const partnerPath = media_tests::Path({210, 175});
  SharedPtr<IConstraintEngineMkIIHost> host(new engine_test::EngineTestHost);
  ConstraintEngineMkII engine(host);
  engine.AssignOrderNumber(option);
  engine.AssignOrderNumber(partnerPath);
  // The size-type conditions of the envelope rules, B1 to B5 and U1.
  std::vector<constraintrows::ConditionRecord const*> conditions;
  for (constraintrows::RowRecord const& row : constraintrows::RowSet("EnvelopeSizeType"))
    for (constraintrows::ConditionRecord const& condition : row.trigger)
      if (condition.kind == constraintrows::ConditionKind::SizeType) conditions.push_back(&condition);
  auto prepare = [&] {
    std::vector<std::unique_ptr<ConstraintMkII>> constraints;
    for (constraintrows::ConditionRecord const* record : conditions) {
      MediaSizeTypeCondition const condition(ConstrainableFeature(option),
                                             static_cast<tagComparisonEnum>(record->comparison),
                                             static_cast<PageSizeTypeEnum>(record->values[0]), media,
                                             ConditionOptions());
      MultiValueCondition const partner(ConstrainableFeature(partnerPath), NOT_EQUAL_TO, ValSet(), ConditionOptions());
      std::vector<SharedPtr<FeatureInfo>> records{FeatureInfo::CreateFeatureInfo(option, &engine),
                                                  FeatureInfo::CreateFeatureInfo(partnerPath, &engine)};
      constraints.push_back(std::make_unique<ConstraintMkII>(&engine, condition, partner, ConstraintMkIIOptions(),
                                                             CXString(), CXString(), records));
    }
    benchmark::DoNotOptimize(constraints.data());
  };
  // The plain scan: the same sizes' types, looked up once, compared with each condition's type.
  std::vector<std::pair<LONG, PageSizeTypeEnum>> types;
  for (LONG size : sizes)
    types.emplace_back(size, application.GetPageSizeDictionary().GetPageSizeEntryRef(media_tests::V(size)).GetType());
  std::size_t kept = 0;
  auto scan = [&] {
    for (constraintrows::ConditionRecord const* record : conditions) {
      std::vector<LONG> set;
      for (auto const& [size, type] : types)
        if (type == record->values[0]) set.push_back(size);
      kept += set.size();
    }
    benchmark::DoNotOptimize(kept);
  };
  RunWithCpuRatios(state, prepare, std::pair{std::string("ratio_to_plain_scan"), scan});
  std::size_t envelopes = 0;
  for (auto const& [size, type] : types) envelopes += type == 25002;
  state.counters["supported_sizes"] = static_cast<double>(sizes.size());
  state.counters["envelope_sizes"] = static_cast<double>(envelopes);
  state.counters["size_conditions"] = static_cast<double>(conditions.size());
}
BENCHMARK(BM_EnvelopeRowsPreparedOverTheDictionarysSizes)->Unit(benchmark::kMicrosecond);

}  // namespace
