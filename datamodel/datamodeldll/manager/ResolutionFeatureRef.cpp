// ResolutionFeatureRef: reads, defaults and writes of a resolution setting. The settings tree has
// no typed reader of a single resolution, so the stored attribute is read directly.
#include "ResolutionFeatureRef.h"

#include "Attribute.h"
#include "FeatureRefDefaults.h"
#include "ListOfAttributes.h"
#include "ResolutionCapability.h"
#include "ResolutionValue.h"
#include "Settings.h"

ResolutionFeatureRef::ResolutionFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_RESOLUTION_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> ResolutionFeatureRef::GetCapabilities() const {
  return GetResolutionCapabilities();
}

std::unique_ptr<ResolutionCapability const> ResolutionFeatureRef::GetResolutionCapabilities() const {
  return MakeCapabilities<ResolutionCapability>();
}

std::unique_ptr<AttributeValue> ResolutionFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<ResolutionValue>(*this, 0, 0, 0);
}

std::unique_ptr<FeatureRef> ResolutionFeatureRef::Clone() const {
  return std::make_unique<ResolutionFeatureRef>(*this);
}

bool ResolutionFeatureRef::GetValue(Resolution& value, UnsupportedFeatureAssertEnum assert) const {
  int crossFeed = 0;
  int feed = 0;
  int units = 0;
  const bool specified = GetValue(crossFeed, feed, units, assert);
  value = Resolution(crossFeed, feed, units);
  return specified;
}

bool ResolutionFeatureRef::GetValue(int& crossFeed, int& feed, int& units, UnsupportedFeatureAssertEnum assert) const {
  Settings const& settings = GetCurrentSettingsRef();
  bool unspecifiedAbove = false;
  Attribute const* stored = settings.FindAttribute(*settings.GetRootList(), GetFeatureIdWithContextRef(), unspecifiedAbove);
  auto const* typed = stored ? dynamic_cast<ResolutionValue const*>(stored->GetValue()) : nullptr;
  if (!typed) {
    GetDefaultValue(crossFeed, feed, units, assert);
    return false;
  }
  crossFeed = typed->GetCrossFeed();
  feed = typed->GetFeedDirection();
  units = typed->GetUnits();
  return typed->IsSpecified() && !unspecifiedAbove;
}

bool ResolutionFeatureRef::GetDefaultValue(Resolution& value, UnsupportedFeatureAssertEnum assert) const {
  int crossFeed = 0;
  int feed = 0;
  int units = 0;
  const bool specified = GetDefaultValue(crossFeed, feed, units, assert);
  value = Resolution(crossFeed, feed, units);
  return specified;
}

bool ResolutionFeatureRef::GetDefaultValue(int& crossFeed, int& feed, int& units, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  if (auto const* typed = dynamic_cast<ResolutionValue const*>(found.get())) {
    crossFeed = typed->GetCrossFeed();
    feed = typed->GetFeedDirection();
    units = typed->GetUnits();
    return typed->IsSpecified();
  }
  Resolution fallback(0, 0, 0);
  if (!found && IsFeatureSupportedForDefault()) {
    std::unique_ptr<ResolutionCapability const> capabilities = GetResolutionCapabilities();
    if (capabilities->GetNumberOfValues() > 0) fallback = capabilities->GetResolutionByIndex(0);
  }
  crossFeed = fallback.GetCrossFeedValue();
  feed = fallback.GetFeedValue();
  units = fallback.GetUnits();
  return false;
}

void ResolutionFeatureRef::SetValue(Resolution const& value) {
  SetValue(value.GetCrossFeedValue(), value.GetFeedValue(), value.GetUnits());
}

void ResolutionFeatureRef::SetValue(int crossFeed, int feed, int units) {
  Change([&](Settings& settings) { settings.SetResolutionValue(GetFeatureIdWithContextRef(), crossFeed, feed, units); });
}
