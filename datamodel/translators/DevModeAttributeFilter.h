// DevModeAttributeFilter: the attribute filter of the settings kept in the private part of the DEVMODE.
#pragma once

#include "AttributeFilter.h"

class DevModeAttributeFilter : public AttributeFilter {
 public:
  DevModeAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                         DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
  bool IsInFilterFeatureList(SettingIdWithContext const& setting) const override;
};
