// DimensionFeatureRef: reads, defaults and writes of a dimension setting.
#include "DimensionFeatureRef.h"

#include "DimensionValue.h"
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
  Dimension value;
  const bool specified = GetDefaultValue(value, UFAE_IGNORE_UNSUPPORTED);
  auto result = std::make_unique<DimensionValue>(value);
  result->SetIsSpecified(specified);
  return result;
}

std::unique_ptr<FeatureRef> DimensionFeatureRef::Clone() const { return std::make_unique<DimensionFeatureRef>(*this); }

bool DimensionFeatureRef::GetValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const {
  const int state = GetCurrentSettingsRef().GetDimensionValue(GetFeatureIdWithContextRef(), value);
  if (state == Settings::SETTING_NOT_FOUND) GetDefaultValue(value, assert);
  return state == Settings::SETTING_SPECIFIED;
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
