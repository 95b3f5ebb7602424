// DefaultSettingsAttributeFilter: the export and import tests of the filter of the settings kept in default settings.
#include "DefaultSettingsAttributeFilter.h"

#include "FeaturePolicies.h"
#include "FilterFeatureList.h"
#include "StandardAttributeFilterTest.h"

namespace {

// The saved-settings features, the effective collection and the LAN-fax first-time flag.
constexpr LONG kFilterFeatures[] = {478, 48, 599, 286, 350, 352, 353, 351, 354, 638, 640, 477, 333};

}  // namespace

DefaultSettingsAttributeFilter::DefaultSettingsAttributeFilter(FeaturePolicies const* policies,
                                                               DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                               DataModelIds::IncludeOrExcludeFeaturesEnum features,
                                                               DataModelIds::DataModelModeEnum mode)
    : AttributeFilter(policies, contexts, features, 3, false), m_eMode(mode) {}

std::unique_ptr<AttributeFilter> DefaultSettingsAttributeFilter::Clone() const {
  return std::make_unique<DefaultSettingsAttributeFilter>(*this);
}

bool DefaultSettingsAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsSavedInDefaultSettings, m_eMode);
}

bool DefaultSettingsAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsLoadedFromDefaultSettings, m_eMode);
}

bool DefaultSettingsAttributeFilter::IsInFilterFeatureList(SettingIdWithContext const& setting) const {
  return IsLeafFeatureInList(setting, kFilterFeatures);
}
