// DateTimeFeatureRef: reads, defaults and writes of a date-and-time setting.
#include "DateTimeFeatureRef.h"

#include "FeatureRefDefaults.h"
#include <ctime>

#include "BooleanCapability.h"
#include "DateTimeValue.h"
#include "Settings.h"

// Reads a date-and-time setting by trying the stored value first, then the effective default, and
// last a computed noon of the current day. Writes go through the base class's Change, which
// supplies the settings object to modify.
DateTimeFeatureRef::DateTimeFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_DATETIME_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> DateTimeFeatureRef::GetCapabilities() const {
  return GetBooleanCapabilities();
}

std::unique_ptr<BooleanCapability const> DateTimeFeatureRef::GetBooleanCapabilities() const {
  return MakeCapabilities<BooleanCapability>();
}

std::unique_ptr<AttributeValue> DateTimeFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<DateTimeValue>(*this, UtcTime());
}

std::unique_ptr<FeatureRef> DateTimeFeatureRef::Clone() const { return std::make_unique<DateTimeFeatureRef>(*this); }

bool DateTimeFeatureRef::GetValue(UtcTime& value, UnsupportedFeatureAssertEnum assert) const {
  // The store's result code goes along with the value, so StoredOrDefault can tell a stored value
  // from an absent one.
  const int state = GetCurrentSettingsRef().GetDateTimeValue(GetFeatureIdWithContextRef(), value);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, value);
}

bool DateTimeFeatureRef::GetDefaultValue(UtcTime& value, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  // The cast gives null both for a missing default and for one of another type, so both fall
  // through to noon.
  if (auto const* typed = dynamic_cast<DateTimeValue const*>(found.get())) {
    value = typed->GetUtcTime();
    return typed->IsSpecified();
  }
  // Today at noon in the computer's time zone.
  std::tm local = UtcTime().GetTimeInCurrentTimeZone();
  // Only the time of day is replaced: 23:41:07 becomes 12:00:00 on the same local date.
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  value.SetWithTmStructInCurrentTimeZone(local);
  return false;
}

void DateTimeFeatureRef::SetValue(UtcTime const& value) {
  Change([&](Settings& settings) {
    settings.SetAttributeValue(GetFeatureIdWithContextRef(), std::make_unique<DateTimeValue>(value));
  });
}
