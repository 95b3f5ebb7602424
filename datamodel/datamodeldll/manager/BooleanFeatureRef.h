// BooleanFeatureRef: the reference to one boolean setting of a data model.
#pragma once

#include <memory>

#include "FeatureRef.h"

class BooleanCapability;

class BooleanFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is boolean.
  BooleanFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  BooleanFeatureRef(BooleanFeatureRef const& other) = default;
  BooleanFeatureRef& operator=(BooleanFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_BOOLEAN_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(bool& value, UnsupportedFeatureAssertEnum assert) const;
  /// The default's flag; false without a boolean default (the value is then false).
  bool GetDefaultValue(bool& value, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(bool value);
  std::unique_ptr<BooleanCapability const> GetBooleanCapabilities() const;
};
