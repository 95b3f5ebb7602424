// SavedSettingsAttributeFilter: the attribute filter of the settings kept in saved settings for a data-model mode.
#pragma once

#include "AttributeFilter.h"

class SavedSettingsAttributeFilter : public AttributeFilter {
 public:
  SavedSettingsAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                               DataModelIds::IncludeOrExcludeFeaturesEnum features,
                               DataModelIds::DataModelModeEnum mode);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
  bool IsInFilterFeatureList(SettingIdWithContext const& setting) const override;

  DataModelIds::DataModelModeEnum GetMode() const { return m_eMode; }

 private:
  DataModelIds::DataModelModeEnum m_eMode;
};
