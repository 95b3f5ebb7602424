// DeviceCapabilitiesAttributeFilter: the attribute filter of the settings and capabilities that come from the device's
// capabilities.
#pragma once

#include "AttributeFilter.h"

class DeviceCapabilitiesAttributeFilter : public AttributeFilter {
 public:
  DeviceCapabilitiesAttributeFilter(FeaturePolicies const* policies,
                                    DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                    DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
  bool RestrictsFeatureListItems() const override { return true; }
  bool IsFeatureListItemParticipatingInExport(SettingIdWithContext const& list, SettingIdWithContext const& item,
                                              FeatureId const& namedFeature) const override;
  bool IsFeatureListItemParticipatingInImport(SettingIdWithContext const& list, SettingIdWithContext const& item,
                                              FeatureId const& namedFeature) const override;
};
