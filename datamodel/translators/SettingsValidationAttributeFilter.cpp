// SettingsValidationAttributeFilter: the export and import tests of the filter of the settings validation.
#include "SettingsValidationAttributeFilter.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

SettingsValidationAttributeFilter::SettingsValidationAttributeFilter(
    FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
    DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 3, false) {}

std::unique_ptr<AttributeFilter> SettingsValidationAttributeFilter::Clone() const {
  return std::make_unique<SettingsValidationAttributeFilter>(*this);
}

bool SettingsValidationAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardAttributeFilterTest(*this, setting, NonFeatureSettingRule::kRefused,
                                        [this](SettingIdWithContext const& path) {
                                          return !GetFeaturePolicies()->IsAllValidationDenied(AsFeaturePath(path));
                                        });
}

bool SettingsValidationAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting,
                                                                bool isList) const {
  return IsParticipatingInExport(setting, isList);
}

// Both skip the kind-of-id step: the validator asks only about feature paths.
bool SettingsValidationAttributeFilter::IsSupportValidated(FeatureIdWithContext const& setting) const {
  return RunStandardAttributeFilterTest(
      *this, setting, NonFeatureSettingRule::kCapabilitiesTested, [this](SettingIdWithContext const& path) {
        return IsFeatureSetting(path) && GetFeaturePolicies()->IsSupportForFeatureValidated(AsFeaturePath(path));
      });
}

bool SettingsValidationAttributeFilter::AreValuesValidated(FeatureIdWithContext const& setting) const {
  return RunStandardAttributeFilterTest(
      *this, setting, NonFeatureSettingRule::kCapabilitiesTested, [this](SettingIdWithContext const& path) {
        return IsFeatureSetting(path) && GetFeaturePolicies()->AreValuesForFeatureValidated(AsFeaturePath(path));
      });
}
