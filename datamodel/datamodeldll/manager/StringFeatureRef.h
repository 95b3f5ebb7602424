// StringFeatureRef: the reference to one string setting of a data model.
#pragma once

#include <memory>

#include "CXString.h"
#include "FeatureRef.h"

class StringCapability;

class StringFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is a string (or its list's items are).
  StringFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  StringFeatureRef(StringFeatureRef const& other) = default;
  StringFeatureRef& operator=(StringFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_STRING_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(CXString& value, UnsupportedFeatureAssertEnum assert) const;
  /// The default's flag; false without a string default (the value is then empty).
  bool GetDefaultValue(CXString& value, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(CXString const& value);
  std::unique_ptr<StringCapability const> GetStringCapabilities() const;
};
