// RangeOfDimensionFeatureRef: the reference to one dimension-range setting of a data model.
#pragma once

#include <memory>

#include "Dimension.h"
#include "FeatureRef.h"

class RangeOfDimensionCapability;

class RangeOfDimensionFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is a range of dimensions.
  RangeOfDimensionFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  RangeOfDimensionFeatureRef(RangeOfDimensionFeatureRef const& other) = default;
  RangeOfDimensionFeatureRef& operator=(RangeOfDimensionFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_RANGE_OF_DIMENSION_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(Dimension& lower, Dimension& upper, UnsupportedFeatureAssertEnum assert) const;
  /// The default's flag. Without any default, a supported feature gives its capability's bounds
  /// and an unsupported one empty dimensions; a default of another class gives empty ones.
  bool GetDefaultValue(Dimension& lower, Dimension& upper, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(Dimension const& lower, Dimension const& upper);
  std::unique_ptr<RangeOfDimensionCapability const> GetRangeOfDimensionCapabilities() const;
};
