// UsedBackgroundFormAttributeFilter: the attribute filter of the settings that say which background form a job uses.
#pragma once

#include <vector>

#include "AttributeFilter.h"
#include "FeatureIdWithContext.h"

class UsedBackgroundFormAttributeFilter : public AttributeFilter {
 public:
  UsedBackgroundFormAttributeFilter(FeaturePolicies const* policies,
                                    DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                    DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;

 private:
  bool IsFormSetting(SettingIdWithContext const& path) const;

  /// The eight settings of the form, compared by SettingIdWithContext's order.
  std::vector<FeatureIdWithContext> m_settings;
};
