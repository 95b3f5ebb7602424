// The workload the model's attribute-bytes benchmarks share: a settings object of 2,000 settings
// (a list of 1,998 page ranges, "copies" and "job-name"), and the peer's encoding and decoding of
// the same records straight from and into plain vectors.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "Settings.h"

namespace range_workload {

using namespace DataModelIds;

inline constexpr LONG kPageRanges = 60;  // a list of ranges of the driver's dictionary
inline constexpr LONG kCopies = 43;
inline constexpr LONG kJobName = 78;
inline constexpr int kItems = 1998;  // with "copies" and "job-name": 2,000 settings a settings object

inline std::vector<std::pair<LONG, LONG>> Ranges() {
  std::vector<std::pair<LONG, LONG>> ranges;
  for (int i = 0; i < kItems; ++i) ranges.emplace_back(2 * i + 1, 2 * i + 2);
  return ranges;
}

inline void Populate(Settings& settings, std::vector<std::pair<LONG, LONG>> const& ranges) {
  settings.SetIntegerValue(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kCopies))), 2);
  settings.SetStringValue(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kJobName))), CXString(u"report"));
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    FeatureIdWithContext item(FeatureId(static_cast<tagFeatureEnum>(kPageRanges)),
                              ListOfValuesItemId(static_cast<std::uint32_t>(i)));
    settings.SetRangeValue(item, ranges[i].first, ranges[i].second);
  }
}

/// The peer's encoding: the same records, built straight from the vectors.
inline AttributeBytesRawList Encode(std::vector<std::pair<LONG, LONG>> const& ranges) {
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
inline std::vector<std::pair<LONG, LONG>> Decode(AttributeBytesRawList const& root) {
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

}  // namespace range_workload
