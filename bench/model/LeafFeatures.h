// The plain leaf features of the generated feature dictionary, which the population benchmarks
// declare supported: integers, options, strings and booleans outside any list or collection.
#pragma once

#include <cstddef>
#include <vector>

#include "AttributeValue.h"
#include "FeatureDictionaryTables.h"
#include "FeatureId.h"

/// At most `count` of them, in table order.
inline std::vector<FeatureId> LeafFeatures(std::size_t count) {
  std::vector<FeatureId> features;
  FeatureDictionaryTables const& t = FeatureDictionaryTables::Generated();
  for (FeatureTable const* table : {&t.core, &t.media, &t.finishing, &t.misc, &t.lanFax})
    for (std::size_t i = 0; i < table->count && features.size() < count; ++i) {
      FeatureTableRow const& row = table->rows[i];
      bool const plain = row.syntax == AttributeValue::AVTE_INTEGER || row.syntax == AttributeValue::AVTE_OPTION ||
                         row.syntax == AttributeValue::AVTE_STRING || row.syntax == AttributeValue::AVTE_BOOLEAN;
      if (plain && row.listName == nullptr && row.memberOf == 0 && row.parentType == DataModelIds::PFE_NOT_A_PARENT)
        features.emplace_back(static_cast<DataModelIds::tagFeatureEnum>(row.feature));
    }
  return features;
}
