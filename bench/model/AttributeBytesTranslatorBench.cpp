// Benchmarks of the attribute-bytes list translator: export and import of a settings tree of
// 2,000 settings, each reported with its ratio to encoding, or decoding, the same attribute
// bytes alone (the records built from, or read into, plain vectors).
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "../../datamodel/translators/tests/ModelServices.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "PeerRatio.h"
#include "Settings.h"

namespace {

using namespace DataModelIds;

constexpr LONG kPageRanges = 60;  // a list of ranges of the driver's dictionary
constexpr LONG kCopies = 43;
constexpr LONG kJobName = 78;
constexpr int kItems = 1998;  // with "copies" and "job-name": 2,000 settings

/// One settings tree and what it reports through.
struct Model : translator_model::ModelServices {
  SettingsContext context{Context(SETTINGS_CURRENT)};
  Settings settings{context};
};

std::vector<std::pair<LONG, LONG>> Ranges() {
  std::vector<std::pair<LONG, LONG>> ranges;
  for (int i = 0; i < kItems; ++i) ranges.emplace_back(2 * i + 1, 2 * i + 2);
  return ranges;
}

void Populate(Settings& settings, std::vector<std::pair<LONG, LONG>> const& ranges) {
  settings.SetIntegerValue(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kCopies))), 2);
  settings.SetStringValue(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kJobName))), CXString(u"report"));
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    FeatureIdWithContext item(FeatureId(static_cast<tagFeatureEnum>(kPageRanges)),
                              ListOfValuesItemId(static_cast<std::uint32_t>(i)));
    settings.SetRangeValue(item, ranges[i].first, ranges[i].second);
  }
}

/// The peer's encoding: the same records, built straight from the vectors.
AttributeBytesRawList Encode(std::vector<std::pair<LONG, LONG>> const& ranges) {
  AttributeBytesRawList items;
  for (std::size_t i = 0; i < ranges.size(); ++i)
    items.AddAttributeBytes(AttributeBytes(AttributeBytesListOfValuesItemId(static_cast<LONG>(i)),
                                           AttributeBytesRangeValue(ranges[i].first, ranges[i].second)));
  AttributeBytesRawList root;
  root.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kCopies), AttributeBytesIntegerValue(2)));
  root.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kJobName), AttributeBytesStringValue(CXString(u"report"))));
  root.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kPageRanges), AttributeBytesListValue(0, items)));
  return root;
}

/// The peer's decoding: every record read back into plain values.
std::vector<std::pair<LONG, LONG>> Decode(AttributeBytesRawList const& root) {
  std::vector<std::pair<LONG, LONG>> ranges;
  for (auto records = root.GetIterator(); root.IsValid(*records);) {
    AttributeBytes record = root.GetNextAttributeBytes(*records);
    AttributeBytesValue const& value = record.GetAttributeBytesValue();
    if (!value.IsList()) continue;
    AttributeBytesRawList items;
    static_cast<AttributeBytesListValue const&>(value).GetValue(items);
    for (auto it = items.GetIterator(); items.IsValid(*it);) {
      AttributeBytes item = items.GetNextAttributeBytes(*it);
      LONG low = 0, high = 0;
      static_cast<AttributeBytesRangeValue const&>(item.GetAttributeBytesValue()).GetValue(low, high);
      ranges.emplace_back(low, high);
    }
  }
  return ranges;
}

void BM_AttributeBytesExport2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Model model;
  Populate(model.settings, ranges);
  AttributeBytesListTranslator translator(model.Filter(FPE_ALL_FEATURES), model.settings);
  RunWithPeerRatio(
      state, "ratio_to_encoding_alone", [&] { benchmark::DoNotOptimize(translator.ExportSettings()); },
      [&] { benchmark::DoNotOptimize(Encode(ranges)); });
}
BENCHMARK(BM_AttributeBytesExport2000Settings)->Unit(benchmark::kMillisecond);

void BM_AttributeBytesImport2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Model source;
  Populate(source.settings, ranges);
  const AttributeBytesRawList list =
      AttributeBytesListTranslator(source.Filter(FPE_ALL_FEATURES), source.settings).ExportSettings();
  RunWithPeerRatio(
      state, "ratio_to_decoding_alone",
      [&] {
        Model target;
        AttributeBytesListTranslator(target.Filter(FPE_ALL_FEATURES), target.settings)
            .ImportSettings(list, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, AttributeTranslator::E_ACTION_REPLACE);
      },
      [&] { benchmark::DoNotOptimize(Decode(list)); });
}
BENCHMARK(BM_AttributeBytesImport2000Settings)->Unit(benchmark::kMillisecond);

}  // namespace
