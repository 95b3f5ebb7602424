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
class DeferSettingsNotifications;
class DisableSettingsNotifications;
class FeatureRefComponents;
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
  ~DataModelFeatureServices() override;
  DataModelFeatureServices(DataModelFeatureServices const&) = delete;
  DataModelFeatureServices& operator=(DataModelFeatureServices const&) = delete;

  // ---- Observers, through the model's two observer managers ----
  void RegisterObserver(IObserver& observer, EventId event, unsigned int priority) override;
  void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                        FeatureChangeId change, unsigned int priority) override;
  /// Every change but a parent specified or created.
  void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                        unsigned int priority) override;
  void UnregisterObserver(IObserver& observer, EventId event, unsigned int priority) override;
  void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                          FeatureChangeId change, unsigned int priority) override;
  void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                          unsigned int priority) override;
  void ProcessEvent(EventNotification const& event) override;
  // Forwarded to the translator upgrade services.
  void RegisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                               unsigned int priority) override;
  void UnregisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                                 unsigned int priority) override;
  void RegisterForUpgradeEvent(IObserver& observer, unsigned int priority) override;
  void UnregisterForUpgradeEvent(IObserver& observer, unsigned int priority) override;
  /// Mass changes nest: only the outermost end delivers what was staged.
  void BeginMassSet() override;
  void EndMassSet() override;

  // ---- Queries and feature references ----
  bool IsFeatureSupported(FeatureIdWithContext const& feature, bool useCache) override;
  ListOfFeaturesRef GetFeatures(FeatureId const& feature) override;
  ListOfFeaturesRef GetFeatures() override;
  /// Never throws for the syntax: what it does not know becomes a list-of-features reference.
  std::unique_ptr<FeatureRef> GetFeature(FeatureIdWithContext const& feature) override;
  ListOfFeaturesRef GetListOfFeatures(FeatureIdWithContext const& feature) override;
  /// The path must name the list itself, not an item of it.
  ListOfValuesRef GetListOfValues(FeatureIdWithContext const& feature) override;
  BooleanFeatureRef GetBooleanFeature(FeatureIdWithContext const& feature) override;
  IntegerFeatureRef GetIntegerFeature(FeatureIdWithContext const& feature) override;
  DimensionFeatureRef GetDimensionFeature(FeatureIdWithContext const& feature) override;
  OptionFeatureRef GetOptionFeature(FeatureIdWithContext const& feature) override;
  RangeFeatureRef GetRangeFeature(FeatureIdWithContext const& feature) override;
  RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(FeatureIdWithContext const& feature) override;
  ResolutionFeatureRef GetResolutionFeature(FeatureIdWithContext const& feature) override;
  BytesFeatureRef GetBytesFeature(FeatureIdWithContext const& feature) override;
  DateTimeFeatureRef GetDateTimeFeature(FeatureIdWithContext const& feature) override;
  StringFeatureRef GetStringFeature(FeatureIdWithContext const& feature) override;
  std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(FeatureIdWithContext const& path) const override;
  virtual bool IsFeatureStateOnly(FeatureIdWithContext const& feature) const;
  bool AreConstraintsInvolvingFeatureAllowed(FeatureIdWithContext const& feature) const;
  /// The concrete contexts of the current settings in which the feature can occur.
  void GetAllContextsForFeature(FeatureId feature, std::vector<FeatureIdWithContext>& contexts) override;
  /// The context-parent paths in which the feature is supported.
  void GetAllSupportedContextsForFeature(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts);
  std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(
      FeatureIdWithContext const& feature) const override;

  // ---- Capability validation ----
  void ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum enforce) override;
  void ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum enforce) override;

  // ---- Translators; the caller owns each ----
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
      std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
      DataModelIds::FeaturesParticipatingInFormatEnum features, DataModelIds::IncludeOrExcludeContextsEnum contexts,
      DataModelIds::IncludeOrExcludeFeaturesEnum meaning) override;
  std::unique_ptr<JotfTranslator> GetJotfTranslator(std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<JotfTranslator> GetJotfTranslator(DataModelIds::FeaturesParticipatingInFormatEnum features) override;
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaults(
      DataModelIds::FeaturesParticipatingInFormatEnum features) override;
  /// Over the default-settings instance of that kind.
  virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
      DataModelIds::FeaturesParticipatingInFormatEnum features, DataModelIds::DefaultSettingsEnum kind);

  // ---- Transactions and undo ----
  void RecordTransactions() override;
  bool CanUndo() const override;
  std::unique_ptr<TransactionRef> GetOpenTransactionRef() override;
  std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() override;
  void UndoLastTransaction() override;

  /// Holds back the announcements of the current settings until deleted; empty for any other
  /// instance.
  std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotificationsAutoPtr(DataModelIds::SettingsEnum settings);
  /// Silences the current settings until deleted; empty for any other instance.
  std::unique_ptr<DisableSettingsNotifications> GetDisableSettingsNotificationsAutoPtr(
      DataModelIds::SettingsEnum settings);

  // The const forms of the upgrade-services accessors below join the feature services' forms.
  using FeatureServices::GetTranslatorUpgradeServicesRef;
  using FeatureServices::GetUpgradeServicesRef;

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
  /// Delivers the staged feature changes unless delivery is still suspended.
  virtual void NotifyObservers();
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
  /// The model belongs to the thread that builds it.
  DataModelFeatureServices();
  /// The collaborators of every reference the facade makes; built on first use and kept, since
  /// the parts it names live as long as the model.
  FeatureRefComponents const& GetFeatureRefComponents();

 public:
  /// Debug builds raise ExceptionWrongThread, naming `function`, when the calling thread is not
  /// the one that built the model: its identifiers live in that thread's dictionaries. Release
  /// builds check nothing.
#ifdef NDEBUG
  void CheckThread(WCHAR const*) const {}
#else
  void CheckThread(WCHAR const* function) const;
#endif

 private:
  std::unique_ptr<FeatureRefComponents> m_pComponents;
  DWORD m_dwOwningThread;
};
