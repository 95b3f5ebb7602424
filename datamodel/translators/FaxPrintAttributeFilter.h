// FaxPrintAttributeFilter: the attribute filter of the settings of the printed job ticket of a fax job.
#pragma once

#include "AttributeFilter.h"

class FaxPrintAttributeFilter : public AttributeFilter {
 public:
  FaxPrintAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                          DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
};
