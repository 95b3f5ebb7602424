// SavedSettingsAttributeFilter: the export and import tests of the filter of the settings kept in saved settings.
#include "SavedSettingsAttributeFilter.h"

#include "FeaturePolicies.h"
#include "FilterFeatureList.h"
#include "StandardAttributeFilterTest.h"

namespace {

// The features that saved settings always carry, whatever their policy columns say.
constexpr LONG kFilterFeatures[] = {478, 48, 599, 286, 350, 352, 353, 351, 354, 638, 640};

}  // namespace

SavedSettingsAttributeFilter::SavedSettingsAttributeFilter(FeaturePolicies const* policies,
                                                           DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                           DataModelIds::IncludeOrExcludeFeaturesEnum features,
                                                           DataModelIds::DataModelModeEnum mode)
    : AttributeFilter(policies, contexts, features, 2, false), m_eMode(mode) {}

std::unique_ptr<AttributeFilter> SavedSettingsAttributeFilter::Clone() const {
  return std::make_unique<SavedSettingsAttributeFilter>(*this);
}

bool SavedSettingsAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsSavedInSavedSettings, m_eMode);
}

bool SavedSettingsAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsLoadedFromSavedSettings, m_eMode);
}

bool SavedSettingsAttributeFilter::IsInFilterFeatureList(SettingIdWithContext const& setting) const {
  return IsLeafFeatureInList(setting, kFilterFeatures);
}
