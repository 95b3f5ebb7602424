// DeviceCapabilitiesAttributeFilter: the export and import tests of the filter of the device's capabilities.
#include "DeviceCapabilitiesAttributeFilter.h"

#include "FeatureId.h"
#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

DeviceCapabilitiesAttributeFilter::DeviceCapabilitiesAttributeFilter(
    FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
    DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 2, false) {}

std::unique_ptr<AttributeFilter> DeviceCapabilitiesAttributeFilter::Clone() const {
  return std::make_unique<DeviceCapabilitiesAttributeFilter>(*this);
}

bool DeviceCapabilitiesAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunCapabilitiesTestedPolicyTest(*this, setting, &FeaturePolicies::IsSavedInDeviceCapabilties);
}

bool DeviceCapabilitiesAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunCapabilitiesTestedPolicyTest(*this, setting, &FeaturePolicies::IsLoadedFromDeviceCapabilties);
}

bool DeviceCapabilitiesAttributeFilter::IsFeatureListItemParticipatingInExport(SettingIdWithContext const&,
                                                                               SettingIdWithContext const&,
                                                                               FeatureId const& namedFeature) const {
  const bool fromDevice = GetFeaturePolicies()->IsLoadedFromDeviceCapabilties(namedFeature);
  return GetFeatureMode() == DataModelIds::IOEFE_INCLUSIVE ? fromDevice : !fromDevice;
}

bool DeviceCapabilitiesAttributeFilter::IsFeatureListItemParticipatingInImport(SettingIdWithContext const& list,
                                                                               SettingIdWithContext const& item,
                                                                               FeatureId const& namedFeature) const {
  return IsFeatureListItemParticipatingInExport(list, item, namedFeature);
}
