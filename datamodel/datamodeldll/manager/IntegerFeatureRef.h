// IntegerFeatureRef: the reference to one integer setting of a data model; it also reads and
// writes the integer as a dimension in thousandths of a millimetre.
#pragma once

#include <memory>

#include "Dimension.h"
#include "FeatureRef.h"

class RangeCapability;

class IntegerFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is an integer (or its list's items are).
  IntegerFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  IntegerFeatureRef(IntegerFeatureRef const& other) = default;
  IntegerFeatureRef& operator=(IntegerFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_INTEGER_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(int& value, UnsupportedFeatureAssertEnum assert) const;
  bool GetDimensionValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const;
  /// An integer default, or the first item of a list-of-integers default, with its flag.
  /// Otherwise false and, for a supported feature, the smallest lower bound of its ranges, or 0
  /// when the ranges span 0; 0 for an unsupported one.
  bool GetDefaultValue(int& value, UnsupportedFeatureAssertEnum assert) const;
  bool GetDefaultDimensionValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(int value);
  /// Stores the dimension in thousandths of a millimetre, rounded half away from zero.
  void SetDimensionValue(Dimension const& value);
  std::unique_ptr<RangeCapability const> GetRangeCapabilities() const;
};
