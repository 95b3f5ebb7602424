// NumberedPath: feature paths of the model's tests written as plain numbers.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"

namespace numbered_path {

/// A feature path: features, each item id written as a negative number (-1 - index), so
/// {61, -1, 5} is feature 5 in item 0 of feature 61.
inline FeatureIdWithContext Path(std::initializer_list<LONG> elements) {
  FeatureIdWithContext path;
  for (LONG element : elements) {
    if (element < 0) {
      path.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(-1 - element)));
    } else {
      path.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(element)));
    }
  }
  return path;
}

}  // namespace numbered_path
