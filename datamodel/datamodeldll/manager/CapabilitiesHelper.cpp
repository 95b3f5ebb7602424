// CapabilitiesHelper: the parent capability and the plain copy that most helpers share.
#include "CapabilitiesHelper.h"

#include "Settings.h"

CapabilitiesHelper::~CapabilitiesHelper() = default;

std::unique_ptr<SettingIdWithContext> CapabilitiesHelper::GetParentCapability(SettingIdWithContext const& capability) const {
  return capability.GetCopyWithoutFirstParentSettingId();
}

void CapabilitiesHelper::CopyFound(Settings& capabilitySettings, SettingIdWithContext const& from,
                                   SettingIdWithContext const& to, FeatureIdWithContext const&) {
  capabilitySettings.CopySettingValue(from, to);
}
