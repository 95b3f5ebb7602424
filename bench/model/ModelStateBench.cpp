// Benchmark of the data model's saved state: a round trip (export of the whole model, import
// into a fresh model) of 2,000 settings in the current and in the standard default settings,
// reported with its ratio to encoding and decoding the same attribute bytes alone (the name
// spaces built from, and read back into, plain vectors).
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "DefaultSettings.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "PeerRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "Settings.h"

namespace {

using namespace DataModelIds;

constexpr LONG kPageRanges = 60;  // a list of ranges of the driver's dictionary
constexpr LONG kCopies = 43;
constexpr LONG kJobName = 78;
constexpr int kItems = 1998;  // with "copies" and "job-name": 2,000 settings a settings object

struct Host {
  ProductData productData;
  ProductStringLoader loader{productData};

  std::unique_ptr<DataModelManager> MakeModel() {
    return std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false,
                                              false);
  }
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

/// The peer's encoding of one settings object: the same records, built straight from the vectors.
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

/// The peer's decoding of one settings object: every record read back into plain values.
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

void BM_ModelStateRoundTrip2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Host host;
  auto source = host.MakeModel();
  Populate(source->GetCurrentSettingsRef(), ranges);
  Populate(source->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD), ranges);
  RunWithPeerRatio(
      state, "ratio_to_attribute_bytes_alone",
      [&] {
        ByteBuffer saved;
        source->ExportDataModelState(saved, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        auto target = host.MakeModel();
        target->ImportDataModelState(saved, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                     AttributeTranslator::E_ACTION_REPLACE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                     IOEFE_INCLUSIVE);
      },
      [&] {
        AttributeBytesNameSpaces nameSpaces;
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(SETTINGS_CURRENT), Encode(ranges));
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(DEFAULT_SETTINGS_STANDARD), Encode(ranges));
        ByteBuffer saved;
        nameSpaces.GetAttributeBytesNameSpacesState(saved);
        AttributeBytesNameSpaces const read(saved, nullptr);
        for (LONG id : {static_cast<LONG>(SETTINGS_CURRENT), static_cast<LONG>(DEFAULT_SETTINGS_STANDARD)}) {
          AttributeBytesRawList list;
          read.GetNameSpaceAttributes(AttributeBytesNameSpacesId(id), list);
          benchmark::DoNotOptimize(Decode(list));
        }
      });
}
BENCHMARK(BM_ModelStateRoundTrip2000Settings)->Unit(benchmark::kMillisecond);

}  // namespace
