// DateTimeFeatureRef: the reference to one date-and-time setting of a data model.
#pragma once

#include <memory>

#include "FeatureRef.h"
#include "UtcTime.h"

class BooleanCapability;

class DateTimeFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is a date and time.
  DateTimeFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  DateTimeFeatureRef(DateTimeFeatureRef const& other) = default;
  DateTimeFeatureRef& operator=(DateTimeFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_DATETIME_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored value is specified; an absent value is the default's.
  bool GetValue(UtcTime& value, UnsupportedFeatureAssertEnum assert) const;
  /// The default's flag; without a date-and-time default, today at noon local time and false.
  bool GetDefaultValue(UtcTime& value, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(UtcTime const& value);
  std::unique_ptr<BooleanCapability const> GetBooleanCapabilities() const;
};
