// DataModelFeatureServices: the feature services of one data model, with the accessors of the
// objects that the data model owns: its capabilities, defaults and current settings, observer
// managers, handlers, transaction manager, policies and feature-context tracker.
#pragma once

#include <memory>

#include "CXString.h"
#include "FeatureServices.h"
#include "IAttributeFilterCreator.h"
#include "IDefaultValuesProvider.h"
#include "SettingsValidator.h"

class CapabilitiesManager;
class DefaultSettings;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeatureContextTracker;
class FeaturePolicies;
class IStateInfoManager;
class RequiredFeatureHandler;
class Settings;
class StatusFeatureManager;
class SupportedFeatureNotificationManager;
class TransactionManager;

/// The facade every part of the data model is handed.
class DataModelFeatureServices : public FeatureServices, public IDefaultValuesProvider, public IAttributeFilterCreator {
 public:
  ~DataModelFeatureServices() override = default;

  // The const forms of the upgrade-services accessors below join the feature services' forms.
  using FeatureServices::GetTranslatorUpgradeServicesRef;
  using FeatureServices::GetUpgradeServicesRef;

  /// Over the default-settings instance of that kind; the caller owns it.
  virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
      DataModelIds::FeaturesParticipatingInFormatEnum features, DataModelIds::DefaultSettingsEnum kind) = 0;
  /// The constraint engine's state information; null while there is no engine.
  virtual IStateInfoManager* GetStateInfoManagerPtr() = 0;
  virtual CapabilitiesManager& GetCapabilitiesRef() = 0;
  virtual CapabilitiesManager const& GetCapabilitiesRef() const = 0;
  virtual DefaultSettings& GetDefaultSettingsRef() = 0;
  virtual DefaultSettings const& GetDefaultSettingsRef() const = 0;
  virtual Settings& GetCurrentSettingsRef() = 0;
  virtual StatusFeatureManager& GetStatusFeatureManager() = 0;
  virtual FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() = 0;
  virtual SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() = 0;
  virtual EventObserverManager& GetEventObserverManagerRef() = 0;
  virtual UpgradeServices const& GetUpgradeServicesRef() const = 0;
  virtual TranslatorUpgradeServices const& GetTranslatorUpgradeServicesRef() const = 0;
  // Diagnostic dumps; they do nothing.
  virtual void DumpSpecialPagesServices() = 0;
  virtual void DumpTransactionManager() = 0;
  virtual bool IsFeatureStateOnly(FeatureIdWithContext const& feature) const = 0;
  /// Delivers the staged feature changes.
  virtual void NotifyObservers() = 0;
  virtual RequiredFeatureHandler& GetRequiredFeatureHandler() = 0;
  /// Validates those settings against the capabilities in that mode.
  virtual void ExecuteCapabilitiesValidationOnSettings(Settings& settings, SettingsValidator::SettingsValidatorModeEnum mode,
                                                       FeatureServices::EnforceRequiredFeaturesEnum enforce) = 0;
  virtual FeaturePolicies const& GetFeaturePoliciesRef() const = 0;
  virtual TransactionManager& GetTransactionManagerRef() = 0;
  virtual FeatureContextTracker& GetFeatureContextTrackerRef() = 0;
  virtual CXString GetDataFilesRootPath() const = 0;

  /// Sets the settings of the set that the three choices let through back to their defaults,
  /// in one transaction and one mass change; the changes reach the observers once, at the end.
  void SetToDefaultValues(SetOfSettingIds const& settings, DataModelIds::FeaturesParticipatingInFormatEnum features,
                          DataModelIds::IncludeOrExcludeContextsEnum contexts,
                          DataModelIds::IncludeOrExcludeFeaturesEnum meaning) override;
  /// Copies the current settings that the three choices let through into `destination`.
  void AssignCurrentSettingsToThisSettings(Settings& destination, DataModelIds::FeaturesParticipatingInFormatEnum features,
                                           DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                           DataModelIds::IncludeOrExcludeFeaturesEnum meaning);
  /// The job level, or the collection of `feature`, over another settings instance than the
  /// current settings.
  ListOfFeaturesRef GetFeaturesFromSettings(Settings& settings);
  ListOfFeaturesRef GetFeaturesFromSettings(FeatureId const& feature, Settings& settings);

 protected:
  DataModelFeatureServices() = default;
};
