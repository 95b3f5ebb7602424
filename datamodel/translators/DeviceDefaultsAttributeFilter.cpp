// DeviceDefaultsAttributeFilter: the export and import tests of the filter of the device's defaults.
#include "DeviceDefaultsAttributeFilter.h"

#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

DeviceDefaultsAttributeFilter::DeviceDefaultsAttributeFilter(FeaturePolicies const* policies,
                                                             DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                             DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 2, false) {}

std::unique_ptr<AttributeFilter> DeviceDefaultsAttributeFilter::Clone() const {
  return std::make_unique<DeviceDefaultsAttributeFilter>(*this);
}

bool DeviceDefaultsAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsSavedInDeviceDefaults);
}

bool DeviceDefaultsAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsLoadedFromDeviceDefaults);
}
