// CbrAttributeFilter: the export and import tests of the filter of the context-based restrictions.
#include "CbrAttributeFilter.h"

#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

CbrAttributeFilter::CbrAttributeFilter(FeaturePolicies const* policies,
                                       DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                       DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 1, false) {}

// Copy construction keeps the concrete type, so the clone applies the same two tests; the caller
// owns it.
std::unique_ptr<AttributeFilter> CbrAttributeFilter::Clone() const {
  return std::make_unique<CbrAttributeFilter>(*this);
}

// Export asks whether the policies save the setting and import whether they load it, so a setting
// may take part in one direction only. The list flag has no influence on either answer.
bool CbrAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunCapabilitiesTestedPolicyTest(*this, setting, &FeaturePolicies::IsSavedInCbrs);
}

bool CbrAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunCapabilitiesTestedPolicyTest(*this, setting, &FeaturePolicies::IsLoadedFromCbrs);
}
