// DimensionFeatureRef: the reference to one dimension setting of a data model.
#pragma once

#include <memory>

#include "Dimension.h"
#include "FeatureRef.h"

class RangeOfDimensionCapability;

class DimensionFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is a dimension.
  DimensionFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  DimensionFeatureRef(DimensionFeatureRef const& other) = default;
  DimensionFeatureRef& operator=(DimensionFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_DIMENSION_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const;
  /// The default's flag. Without any default, a supported feature gives the lower bound of its
  /// range and an unsupported one an empty dimension; a default of another class gives an empty
  /// dimension.
  bool GetDefaultValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(Dimension const& value);
  std::unique_ptr<RangeOfDimensionCapability const> GetRangeOfDimensionCapabilities() const;
};
