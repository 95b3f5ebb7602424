// DimensionFeatureRef: reads, defaults and writes of a dimension setting.
#include "DimensionFeatureRef.h"

#include "DimensionValue.h"
#include "FeatureRefDefaults.h"
#include "RangeOfDimensionCapability.h"
#include "Settings.h"

DimensionFeatureRef::DimensionFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_DIMENSION_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> DimensionFeatureRef::GetCapabilities() const {
  return GetRangeOfDimensionCapabilities();
}

std::unique_ptr<RangeOfDimensionCapability const> DimensionFeatureRef::GetRangeOfDimensionCapabilities() const {
  return MakeCapabilities<RangeOfDimensionCapability>();
}

std::unique_ptr<AttributeValue> DimensionFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<DimensionValue>(*this, Dimension());
}

std::unique_ptr<FeatureRef> DimensionFeatureRef::Clone() const { return std::make_unique<DimensionFeatureRef>(*this); }

bool DimensionFeatureRef::GetValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const {
  const int state = GetCurrentSettingsRef().GetDimensionValue(GetFeatureIdWithContextRef(), value);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, value);
}

bool DimensionFeatureRef::GetDefaultValue(Dimension& value, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  if (auto const* typed = dynamic_cast<DimensionValue const*>(found.get())) {
    value = typed->GetDimension();
    return typed->IsSpecified();
  }
  value = Dimension();
  if (!found && IsFeatureSupportedForDefault()) {
    Dimension upper;
    GetRangeOfDimensionCapabilities()->GetRangeValues(value, upper);
  }
  return false;
}

void DimensionFeatureRef::SetValue(Dimension const& value) {
  Change([&](Settings& settings) { settings.SetDimensionValue(GetFeatureIdWithContextRef(), value); });
}
