// DeviceSettingsAttributeFilter: the export and import tests of the filter of the device settings.
#include "DeviceSettingsAttributeFilter.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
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
  return RunStandardAttributeFilterTest(*this, setting, NonFeatureSettingRule::kByFeatureMode,
                                        [this](SettingIdWithContext const& path) {
                                          return GetFeaturePolicies()->IsSavedInDeviceSettings(AsFeaturePath(path));
                                        });
}

bool DeviceSettingsAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardAttributeFilterTest(*this, setting, NonFeatureSettingRule::kByFeatureMode,
                                        [this](SettingIdWithContext const& path) {
                                          return GetFeaturePolicies()->IsLoadedFromDeviceSettings(AsFeaturePath(path));
                                        });
}
