// SettingsValidationAttributeFilter: the attribute filter of the settings validation: the
// feature settings whose capabilities are not validated; never a capability.
#pragma once

#include "AttributeFilter.h"

class SettingsValidationAttributeFilter : public AttributeFilter {
 public:
  SettingsValidationAttributeFilter(FeaturePolicies const* policies,
                                    DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                    DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParentToUnspecifyIfNotFound(FeatureIdWithContext const&) const override { return false; }
  bool IsListReplacedWholesaleOnImport(FeatureIdWithContext const&) const override { return false; }
  std::unique_ptr<AttributeFilter> Clone() const override;

  /// The standard test (without the kind-of-id step) over whether support is validated.
  bool IsSupportValidated(FeatureIdWithContext const& setting) const;
  /// The standard test (without the kind-of-id step) over whether values are validated.
  bool AreValuesValidated(FeatureIdWithContext const& setting) const;
};
