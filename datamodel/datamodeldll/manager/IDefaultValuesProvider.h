// IDefaultValuesProvider: answers the default value of a feature in a context.
#pragma once

#include <memory>

#include "AttributeValue.h"

class FeatureIdWithContext;

class IDefaultValuesProvider {
 public:
  IDefaultValuesProvider() = default;
  virtual ~IDefaultValuesProvider() = default;
  /// The default value of that feature in that context; the caller owns it.
  virtual std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(FeatureIdWithContext const& path) const = 0;
};
