// DevModeAttributeFilter: the export and import tests of the filter of the settings kept in the private DEVMODE.
#include "DevModeAttributeFilter.h"

#include "FeaturePolicies.h"
#include "FilterFeatureList.h"
#include "StandardAttributeFilterTest.h"

namespace {

// Name preferences, the tray mirror, the LAN-fax features and the job passwords.
constexpr LONG kFilterFeatures[] = {471, 472, 473, 599, 333, 350, 352, 353, 351, 354, 638, 640};

}  // namespace

DevModeAttributeFilter::DevModeAttributeFilter(FeaturePolicies const* policies,
                                               DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                               DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 2, false) {}

std::unique_ptr<AttributeFilter> DevModeAttributeFilter::Clone() const {
  return std::make_unique<DevModeAttributeFilter>(*this);
}

bool DevModeAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsSavedInDevMode);
}

bool DevModeAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsLoadedFromDevMode);
}

bool DevModeAttributeFilter::IsInFilterFeatureList(SettingIdWithContext const& setting) const {
  return IsLeafFeatureInList(setting, kFilterFeatures);
}
