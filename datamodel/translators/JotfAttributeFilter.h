// JotfAttributeFilter: the attribute filter of the settings of the job-ticket file (217) or of the printed job ticket
// (218).
#pragma once

#include "AttributeFilter.h"

class JotfAttributeFilter : public AttributeFilter {
 public:
  JotfAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                      DataModelIds::IncludeOrExcludeFeaturesEnum features,
                      DataModelIds::FeaturesParticipatingInFormatEnum kind);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
  DataModelIds::FeaturesParticipatingInFormatEnum GetKind() const { return m_eKind; }

 private:
  DataModelIds::FeaturesParticipatingInFormatEnum m_eKind;
};
