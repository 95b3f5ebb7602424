// RangeOfDimensionFeatureRef: reads, defaults and writes of a dimension-range setting.
#include "RangeOfDimensionFeatureRef.h"

#include "FeatureRefDefaults.h"
#include "RangeOfDimensionCapability.h"
#include "RangeOfDimensionValue.h"
#include "Settings.h"

RangeOfDimensionFeatureRef::RangeOfDimensionFeatureRef(FeatureRefComponents const& components,
                                                       FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_RANGE_OF_DIMENSION_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> RangeOfDimensionFeatureRef::GetCapabilities() const {
  return GetRangeOfDimensionCapabilities();
}

std::unique_ptr<RangeOfDimensionCapability const> RangeOfDimensionFeatureRef::GetRangeOfDimensionCapabilities() const {
  return MakeCapabilities<RangeOfDimensionCapability>();
}

std::unique_ptr<AttributeValue> RangeOfDimensionFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<RangeOfDimensionValue>(*this, Dimension(), Dimension());
}

std::unique_ptr<FeatureRef> RangeOfDimensionFeatureRef::Clone() const {
  return std::make_unique<RangeOfDimensionFeatureRef>(*this);
}

bool RangeOfDimensionFeatureRef::GetValue(Dimension& lower, Dimension& upper, UnsupportedFeatureAssertEnum assert) const {
  const int state = GetCurrentSettingsRef().GetRangeOfDimensionValue(GetFeatureIdWithContextRef(), lower, upper);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, lower, upper);
}

bool RangeOfDimensionFeatureRef::GetDefaultValue(Dimension& lower, Dimension& upper,
                                                 UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  if (auto const* typed = dynamic_cast<RangeOfDimensionValue const*>(found.get())) {
    lower = typed->GetLowerBound();
    upper = typed->GetUpperBound();
    return typed->IsSpecified();
  }
  lower = Dimension();
  upper = Dimension();
  if (!found && IsFeatureSupportedForDefault()) GetRangeOfDimensionCapabilities()->GetRangeValues(lower, upper);
  return false;
}

void RangeOfDimensionFeatureRef::SetValue(Dimension const& lower, Dimension const& upper) {
  Change([&](Settings& settings) { settings.SetRangeOfDimensionValue(GetFeatureIdWithContextRef(), lower, upper); });
}
