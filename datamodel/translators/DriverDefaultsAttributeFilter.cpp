// DriverDefaultsAttributeFilter: the export and import tests of the filter of the settings driver defaults affect.
#include "DriverDefaultsAttributeFilter.h"

#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

DriverDefaultsAttributeFilter::DriverDefaultsAttributeFilter(FeaturePolicies const* policies,
                                                             DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                             DataModelIds::IncludeOrExcludeFeaturesEnum features,
                                                             DataModelIds::DataModelModeEnum mode)
    : AttributeFilter(policies, contexts, features, 2, false), m_eMode(mode) {}

std::unique_ptr<AttributeFilter> DriverDefaultsAttributeFilter::Clone() const {
  return std::make_unique<DriverDefaultsAttributeFilter>(*this);
}

bool DriverDefaultsAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsAffectedByDriverDefaults, m_eMode);
}

bool DriverDefaultsAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsAffectedByDriverDefaults, m_eMode);
}
