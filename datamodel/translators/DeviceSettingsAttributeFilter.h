// DeviceSettingsAttributeFilter: the attribute filter of the settings kept with the device settings.
#pragma once

#include "AttributeFilter.h"

class DeviceSettingsAttributeFilter : public AttributeFilter {
 public:
  DeviceSettingsAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
};
