// JotfAttributeFilter: the export and import tests of the filter of the job-ticket file and the printed job ticket.
#include "JotfAttributeFilter.h"

#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

JotfAttributeFilter::JotfAttributeFilter(FeaturePolicies const* policies,
                                         DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                         DataModelIds::IncludeOrExcludeFeaturesEnum features,
                                         DataModelIds::FeaturesParticipatingInFormatEnum kind)
    : AttributeFilter(policies, contexts, features, 1, false), m_eKind(kind) {}

std::unique_ptr<AttributeFilter> JotfAttributeFilter::Clone() const {
  return std::make_unique<JotfAttributeFilter>(*this);
}

// The job-ticket file has a question of its own for each direction; the printed job ticket asks
// the same one both ways.
bool JotfAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting,
                               m_eKind == DataModelIds::FPE_JOTF_FILE_FEATURES ? &FeaturePolicies::IsExportableToJotf
                                                                              : &FeaturePolicies::IsPrintedToJotf);
}

bool JotfAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting,
                               m_eKind == DataModelIds::FPE_JOTF_FILE_FEATURES ? &FeaturePolicies::IsImportableFromJotf
                                                                              : &FeaturePolicies::IsPrintedToJotf);
}
