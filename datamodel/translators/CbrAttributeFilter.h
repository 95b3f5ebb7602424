// CbrAttributeFilter: the attribute filter of the settings and capabilities of the context-based restrictions.
#pragma once

#include "AttributeFilter.h"

class CbrAttributeFilter : public AttributeFilter {
 public:
  CbrAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                     DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
};
