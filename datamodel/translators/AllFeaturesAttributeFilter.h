// AllFeaturesAttributeFilter: the attribute filter of every setting, or every setting but the CPSS context parents.
#pragma once

#include "AttributeFilter.h"

class AllFeaturesAttributeFilter : public AttributeFilter {
 public:
  AllFeaturesAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                             DataModelIds::IncludeOrExcludeFeaturesEnum features, bool passesEverySetting);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
};
