// RangeFeatureRef: the reference to one integer-range setting of a data model.
#pragma once

#include <memory>

#include "FeatureRef.h"

class RangeCapability;

class RangeFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is a range of integers (or its
  /// list's items are).
  RangeFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  RangeFeatureRef(RangeFeatureRef const& other) = default;
  RangeFeatureRef& operator=(RangeFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_RANGE_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(int& lower, int& upper, UnsupportedFeatureAssertEnum assert) const;
  /// A range default, or the first item of a list-of-ranges default, with its flag. Otherwise
  /// false and the capability's first range for a supported feature, (0, 0) for another.
  bool GetDefaultValue(int& lower, int& upper, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(int lower, int upper);
  std::unique_ptr<RangeCapability const> GetRangeCapabilities() const;
};
