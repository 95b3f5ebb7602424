// BooleanFeatureRef: reads, defaults and writes of a boolean setting.
#include "BooleanFeatureRef.h"

#include "BooleanCapability.h"
#include "BooleanValue.h"
#include "FeatureRefDefaults.h"
#include "Settings.h"

// Gives typed access to one boolean setting. A read asks the current settings first and falls back
// to the default when nothing is stored; the flag returned says whether the value is specified,
// not what it is. Writes go through the base class's Change, which supplies the settings to write
// to.
BooleanFeatureRef::BooleanFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_BOOLEAN_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> BooleanFeatureRef::GetCapabilities() const { return GetBooleanCapabilities(); }

std::unique_ptr<BooleanCapability const> BooleanFeatureRef::GetBooleanCapabilities() const {
  return MakeCapabilities<BooleanCapability>();
}

std::unique_ptr<AttributeValue> BooleanFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<BooleanValue>(*this, false);
}

std::unique_ptr<FeatureRef> BooleanFeatureRef::Clone() const { return std::make_unique<BooleanFeatureRef>(*this); }

bool BooleanFeatureRef::GetValue(bool& value, UnsupportedFeatureAssertEnum assert) const {
  // The state is kept apart from the value, since a stored false and an absent setting would
  // otherwise look alike.
  const int state = GetCurrentSettingsRef().GetBooleanValue(GetFeatureIdWithContextRef(), value);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, value);
}

bool BooleanFeatureRef::GetDefaultValue(bool& value, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  // The cast also fails on a null pointer, so a missing default and one of another type both end
  // in false.
  if (auto const* typed = dynamic_cast<BooleanValue const*>(found.get())) {
    value = typed->GetBoolean();
    return typed->IsSpecified();
  }
  value = false;
  return false;
}

void BooleanFeatureRef::SetValue(bool value) {
  Change([&](Settings& settings) { settings.SetBooleanValue(GetFeatureIdWithContextRef(), value); });
}
