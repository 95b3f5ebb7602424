// OptionFeatureRef: the reference to one option setting of a data model (also the reference to
// a setting whose syntax has no class of its own, such as a page size).
#pragma once

#include <memory>

#include "CXString.h"
#include "FeatureRef.h"
#include "ValueId.h"

class OptionCapability;

class OptionFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType when the feature has a syntax of another reference class.
  OptionFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  OptionFeatureRef(OptionFeatureRef const& other) = default;
  OptionFeatureRef& operator=(OptionFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_OPTION_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(ValueId& value, UnsupportedFeatureAssertEnum assert) const;
  /// The stored value when it is specified; "unspecified" (5001) in every other case.
  ValueId GetValue() const;
  /// An option default, or the first item of a list-of-options default, with its flag.
  /// Otherwise false and the first supported value, or "unspecified" when there is none.
  bool GetDefaultValue(ValueId& value, UnsupportedFeatureAssertEnum assert) const;
  /// The option default or the first item of a list-of-options default whatever their flags;
  /// "unspecified" otherwise. Capabilities are not consulted.
  ValueId GetDefaultValue() const;
  /// Stores the value, unspecified when `specified` is false. The last argument has no effect.
  void SetValue(ValueId value, bool specified, bool unused);
  /// The feature's value of that keyword (made at run time when the feature allows it), stored.
  ValueId SetValue(CXString const& keyword, bool specified);
  std::unique_ptr<OptionCapability const> GetOptionCapabilities() const;

 private:
  /// The first option of GetOptionCapabilities(), or "unspecified" when it has none.
  ValueId FirstSupportedOption() const;
};
