// DefaultSettings: the four default-settings instances of a data model (standard, overridden,
// supplemental, printer), which of the first two is active, and the effective default of a
// setting, searched through the instances and the contexts it may inherit from.
#pragma once

#include <memory>

#include "AttributeValue.h"
#include "CXString.h"
#include "DataModelIds.h"
#include "FeatureIdWithContext.h"
#include "IDefaultSettings.h"
#include "Settings.h"

class DataModelFeatureServices;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;

class DefaultSettings : public IDefaultSettings {
 public:
  /// Builds the four instances over the services' filter creation, defaults and upgrade services.
  DefaultSettings(DataModelFeatureServices* services, FeaturePolicies const* policies,
                  FeatureChangeObserverManager* featureChangeObserverManager, EventObserverManager* eventObserverManager);
  DefaultSettings(DefaultSettings const&) = delete;
  DefaultSettings& operator=(DefaultSettings const&) = delete;
  ~DefaultSettings() override;

  // ---- IDefaultSettings ----
  DataModelIds::DefaultSettingsEnum GetActiveDefaults() const override { return m_eActive; }
  ListOfFeaturesRef GetFeatures(DataModelIds::DefaultSettingsEnum kind) override;
  void SetActiveDefaults(DataModelIds::DefaultSettingsEnum kind, bool flag) override;
  void ImportOverriddenDefaults(DataModelIds::FeaturesParticipatingInFormatEnum features,
                                AttributeBytesList const& list) override;
  void MakeCurrentSettingsTheActiveDefaults(DataModelIds::FeaturesParticipatingInFormatEnum features) override;
  void CopyDefaultValue(FeatureIdWithContext const& source, FeatureIdWithContext const& destination) override;
  CXString GetActiveDefaultsDebugDisplayString() const override;
  void Dump() const override {}

  /// The instance of that kind; 0 is the active one, any unknown kind the standard one.
  virtual Settings& GetSettings(DataModelIds::DefaultSettingsEnum kind);
  virtual Settings const& GetSettings(DataModelIds::DefaultSettingsEnum kind) const;

  /// The default of the setting at `path`, or null when no instance holds one; `kind` and
  /// `foundAt` receive the instance and the path that gave it (untouched when null).
  std::unique_ptr<AttributeValue> GetEffectiveDefaultValue(FeatureIdWithContext const& path,
                                                           DataModelIds::DefaultSettingsEnum& kind,
                                                           std::unique_ptr<FeatureIdWithContext>& foundAt) const;
  /// Runs after the active defaults changed and after population; `flag` is not read.
  void PostProcessActiveDefaultsChange(bool flag);

  /// Set by the data model once it is populated; until then the post-processing does nothing.
  void SetPopulated(bool populated) { m_bPopulated = populated; }
  bool IsPopulated() const { return m_bPopulated; }
  bool IsMerged() const { return m_bMerged; }
  DataModelIds::FeaturesParticipatingInFormatEnum GetOverriddenFeatures() const { return m_eOverriddenFeatures; }

  /// "DEFAULT_SETTINGS_ACTIVE" ... "DEFAULT_SETTINGS_PRINTER", else "UNKNOWN!".
  static CXString GetDebugDisplayStringForDefaultSettingsEnum(LONG kind);

 private:
  /// Makes `kind` active; false for the supplemental and printer defaults, an unknown kind and
  /// the kind already active.
  bool SwitchActiveDefaults(DataModelIds::DefaultSettingsEnum kind);
  /// The value stored for `path` in the instances, searched in their fixed order.
  std::unique_ptr<AttributeValue> GetValueFromDefaultInstances(SettingIdWithContext const& path,
                                                               DataModelIds::DefaultSettingsEnum& kind) const;
  /// Copies `source` onto `destination` in `settings` when it is specified there, and the same
  /// for the paths' context features when both have one.
  static void CopySpecifiedValue(Settings& settings, FeatureIdWithContext const& source,
                                 FeatureIdWithContext const& destination);

  DataModelFeatureServices* m_pServices;
  DataModelIds::DefaultSettingsEnum m_eActive = DataModelIds::DEFAULT_SETTINGS_STANDARD;
  bool m_bPopulated = false;
  bool m_bMerged = false;
  Settings m_standard;
  Settings m_overridden;
  Settings m_supplemental;
  Settings m_printer;
  DataModelIds::FeaturesParticipatingInFormatEnum m_eOverriddenFeatures = DataModelIds::FPE_ALL_FEATURES;
};
