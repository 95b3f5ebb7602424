// DeviceDefaultsAttributeFilter: the attribute filter of the settings whose defaults come from the device.
#pragma once

#include "AttributeFilter.h"

class DeviceDefaultsAttributeFilter : public AttributeFilter {
 public:
  DeviceDefaultsAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
};
