// DeviceSettingsAttributeFilter: the export and import tests of the filter of the device settings.
#include "DeviceSettingsAttributeFilter.h"

#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

DeviceSettingsAttributeFilter::DeviceSettingsAttributeFilter(FeaturePolicies const* policies,
                                                             DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                             DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 2, false) {}

std::unique_ptr<AttributeFilter> DeviceSettingsAttributeFilter::Clone() const {
  return std::make_unique<DeviceSettingsAttributeFilter>(*this);
}

bool DeviceSettingsAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsSavedInDeviceSettings);
}

bool DeviceSettingsAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsLoadedFromDeviceSettings);
}
