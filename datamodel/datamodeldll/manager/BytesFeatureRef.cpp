// BytesFeatureRef: reads, defaults and writes of a bytes setting. The settings tree has no typed
// reader of bytes, so the stored attribute is read directly.
#include "BytesFeatureRef.h"

#include "Attribute.h"
#include "BytesValue.h"
#include "FeatureRefDefaults.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "StringCapability.h"

// Gives typed access to one setting that holds bytes. A read looks up the stored attribute itself
// and turns to the default when there is none of the right type, while writes wrap the bytes in a
// new value object and pass through the base class's Change.
BytesFeatureRef::BytesFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_BYTES_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> BytesFeatureRef::GetCapabilities() const { return GetStringCapabilities(); }

std::unique_ptr<StringCapability const> BytesFeatureRef::GetStringCapabilities() const {
  return MakeCapabilities<StringCapability>();
}

std::unique_ptr<AttributeValue> BytesFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<BytesValue>(*this, ByteBuffer());
}

std::unique_ptr<FeatureRef> BytesFeatureRef::Clone() const { return std::make_unique<BytesFeatureRef>(*this); }

bool BytesFeatureRef::GetValue(ByteBuffer& value, UnsupportedFeatureAssertEnum assert) const {
  Settings const& settings = GetCurrentSettingsRef();
  bool unspecifiedAbove = false;
  Attribute const* stored = settings.FindAttribute(*settings.GetRootList(), GetFeatureIdWithContextRef(), unspecifiedAbove);
  // A missing attribute and a value of another class both leave this null, and so share the
  // fallback below.
  auto const* typed = stored ? dynamic_cast<BytesValue const*>(stored->GetValue()) : nullptr;
  if (!typed) {
    GetDefaultValue(value, assert);
    // False even if the default is specified, because the flag describes the stored value.
    return false;
  }
  value = typed->GetBytes();
  // The bytes are handed out either way: specified bytes below an unspecified list are copied to
  // the caller, but the result is false.
  return typed->IsSpecified() && !unspecifiedAbove;
}

bool BytesFeatureRef::GetDefaultValue(ByteBuffer& value, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  if (auto const* typed = dynamic_cast<BytesValue const*>(found.get())) {
    value = typed->GetBytes();
    return typed->IsSpecified();
  }
  // Clears what the caller's buffer held before, so old bytes cannot be taken for a default.
  value.clear();
  return false;
}

void BytesFeatureRef::SetValue(ByteBuffer const& value) {
  Change([&](Settings& settings) {
    settings.SetAttributeValue(GetFeatureIdWithContextRef(), std::make_unique<BytesValue>(value));
  });
}
