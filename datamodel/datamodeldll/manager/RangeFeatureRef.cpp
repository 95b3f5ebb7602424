// RangeFeatureRef: reads, defaults and writes of an integer-range setting.
#include "RangeFeatureRef.h"

#include "FeatureRefDefaults.h"
#include "RangeCapability.h"
#include "RangeOfIntegerValue.h"
#include "Settings.h"

RangeFeatureRef::RangeFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_RANGE_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> RangeFeatureRef::GetCapabilities() const { return GetRangeCapabilities(); }

std::unique_ptr<RangeCapability const> RangeFeatureRef::GetRangeCapabilities() const {
  return MakeCapabilities<RangeCapability>();
}

std::unique_ptr<AttributeValue> RangeFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<RangeOfIntegerValue>(*this, 0, 0);
}

std::unique_ptr<FeatureRef> RangeFeatureRef::Clone() const { return std::make_unique<RangeFeatureRef>(*this); }

bool RangeFeatureRef::GetValue(int& lower, int& upper, UnsupportedFeatureAssertEnum assert) const {
  const int state = GetCurrentSettingsRef().GetRangeValue(GetFeatureIdWithContextRef(), lower, upper);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, lower, upper);
}

bool RangeFeatureRef::GetDefaultValue(int& lower, int& upper, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  auto const* typed = dynamic_cast<RangeOfIntegerValue const*>(found.get());
  bool specified = typed && typed->IsSpecified();
  if (!typed) {
    typed = static_cast<RangeOfIntegerValue const*>(
        FeatureRefDefaults::FirstListItem(found.get(), AttributeValue::AVTE_RANGEOFINTEGER, specified));
  }
  if (typed) {
    lower = typed->GetLowerBound();
    upper = typed->GetUpperBound();
    return specified;
  }
  lower = 0;
  upper = 0;
  if (IsFeatureSupportedForDefault()) GetRangeCapabilities()->GetRangeValues(lower, upper);
  return false;
}

void RangeFeatureRef::SetValue(int lower, int upper) {
  Change([&](Settings& settings) { settings.SetRangeValue(GetFeatureIdWithContextRef(), lower, upper); });
}
