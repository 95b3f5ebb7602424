// IAttributeFilterCreator: makes the attribute filters with which translators choose features.
#pragma once

#include <memory>

#include "AttributeFilter.h"
#include "DataModelIds.h"

class IAttributeFilterCreator {
 public:
  virtual ~IAttributeFilterCreator() = default;
  /// A filter for the features taking part, with contexts and features included or excluded.
  virtual std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum features,
                                                                 DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                                 DataModelIds::IncludeOrExcludeFeaturesEnum meaning) = 0;

 protected:
  IAttributeFilterCreator() = default;
};
