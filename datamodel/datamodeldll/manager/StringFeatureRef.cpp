// StringFeatureRef: reads, defaults and writes of a string setting.
#include "StringFeatureRef.h"

#include "FeatureRefDefaults.h"
#include "Settings.h"
#include "StringCapability.h"
#include "StringValue.h"

// Binds one string setting's path to the shared FeatureRef machinery. A read asks the current
// settings for the stored string and passes the resulting state to FeatureRefDefaults, which
// settles between that string and the default; a write hands the base's Change a function that
// stores the new string.
StringFeatureRef::StringFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_STRING_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> StringFeatureRef::GetCapabilities() const { return GetStringCapabilities(); }

std::unique_ptr<StringCapability const> StringFeatureRef::GetStringCapabilities() const {
  return MakeCapabilities<StringCapability>();
}

std::unique_ptr<AttributeValue> StringFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<StringValue>(*this, CXString());
}

std::unique_ptr<FeatureRef> StringFeatureRef::Clone() const { return std::make_unique<StringFeatureRef>(*this); }

bool StringFeatureRef::GetValue(CXString& value, UnsupportedFeatureAssertEnum assert) const {
  const int state = GetCurrentSettingsRef().GetStringValue(GetFeatureIdWithContextRef(), value);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, value);
}

// False does not imply an empty value: a string default marked unspecified still hands over its
// text. A missing default and one of another type both fail the cast and end below.
bool StringFeatureRef::GetDefaultValue(CXString& value, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  if (auto const* typed = dynamic_cast<StringValue const*>(found.get())) {
    value = typed->GetString();
    return typed->IsSpecified();
  }
  // Clears text the caller's variable may still hold.
  value = CXString();
  return false;
}

void StringFeatureRef::SetValue(CXString const& value) {
  Change([&](Settings& settings) { settings.SetStringValue(GetFeatureIdWithContextRef(), value); });
}
