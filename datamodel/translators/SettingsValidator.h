// SettingsValidator: checks a settings tree against the capabilities of its data model and, in
// its correcting modes, repairs it: removes the features a collection does not support, brings
// integers and dimensions back into their ranges, replaces unsupported option values and sees
// to the required features of collections.
#pragma once

#include <memory>

#include "AttributeTransformer.h"
#include "FeatureServices.h"
#include "SharedPtr.h"
#include "tlmwin/types.h"

class Attribute;
class AttributeFilter;
class CapabilitiesManager;
class ListOfFeaturesSettingsReference;
class ListValue;
class SetOfSettingIds;
class SettingIdWithContext;
class Settings;
class SettingsValidationAttributeFilter;
class SettingsValidatorProblemSet;

class SettingsValidator : public AttributeTransformer {
 public:
  /// How a validation runs: 1 and 2 correct the settings, any other value only examines them.
  enum SettingsValidatorModeEnum : LONG {
    SVME_CORRECT_SETTINGS = 1,              // current settings and active defaults
    SVME_CORRECT_SUPPLEMENTAL_DEFAULTS = 2,  // the supplemental defaults
    SVME_EXAMINE_ONLY = 3,
  };

  /// The capabilities and the settings are not owned; the filter is.
  SettingsValidator(CapabilitiesManager& capabilities, std::unique_ptr<AttributeFilter> filter, Settings& settings);
  ~SettingsValidator() override;

  /// Validates the whole tree and reports what changed to its observers.
  void ValidateSettings(SettingsValidatorModeEnum mode, FeatureServices::EnforceRequiredFeaturesEnum enforce);

 private:
  using SharedFeatures = SharedPtr<ListOfFeaturesSettingsReference>;

  /// What one walk carries unchanged from list to list.
  struct Walk {
    bool correct;
    FeatureServices::EnforceRequiredFeaturesEnum enforce;
    bool reportAll;
    bool reportList;
    SetOfSettingIds& changed;
    SetOfSettingIds& parents;
    SettingsValidatorProblemSet& problems;
  };

  void ValidateList(Walk& walk, SettingIdWithContext const& listPath, SettingIdWithContext const& capabilityPath,
                    SharedFeatures supported, SharedFeatures userDefinable, bool parentUnspecified, ListValue& list);
  void ValidateValue(Walk& walk, SettingIdWithContext const& settingsPath, SettingIdWithContext const& capabilityPath,
                     SharedFeatures const& userDefinable, bool unspecified, Attribute& attribute);
  /// The replacement for a wrong value under one capability type, or null when it is right.
  std::unique_ptr<AttributeValue> ComputeReplacement(LONG type, SettingIdWithContext const& capabilityPath,
                                                     SharedFeatures const& userDefinable,
                                                     AttributeValue const& value, bool& keepUnspecified) const;
  bool IsSupportValidated(SettingIdWithContext const& path) const;
  bool AreValuesValidated(SettingIdWithContext const& path) const;
  bool PassesEverySetting() const;

  CapabilitiesManager* m_pCapabilities;
  std::unique_ptr<AttributeFilter> m_pFilter;
  Settings* m_pSettings;
  /// The filter's validation tests, when it has them; every setting is validated otherwise.
  SettingsValidationAttributeFilter const* m_pValidationFilter;
};
