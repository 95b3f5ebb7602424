// HandlerIds: the identifiers the feature handlers write by their enum numbers (feature and value
// ids, and a feature path from the job level down), in one place for every handler file.
#pragma once

#include <initializer_list>

#include "DataModelIds.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ValueId.h"

namespace handler_ids {

/// The feature of an enum number.
inline FeatureId F(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }
/// The value of an enum number.
inline ValueId V(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }
/// The path through the features given, the first at the job level.
inline FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(F(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
  return path;
}

}  // namespace handler_ids
