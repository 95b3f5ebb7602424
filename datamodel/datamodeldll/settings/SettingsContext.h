// SettingsContext: what one settings instance is made with: its instance, the managers it
// announces through, the services that imports and defaults use, and the flags its users set.
#pragma once

#include "DataModelIds.h"
#include "SettingsInstanceId.h"
#include "SettingsNotificationManager.h"

class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;
class IAttributeFilterCreator;
class IDefaultValuesProvider;
class IListOfFeaturesNotifier;
class SupportedFeatureNotificationManager;
class TranslatorUpgradeServices;

/// Built on the stack by a settings instance's owner and copied into the instance.
class SettingsContext : public SettingsNotificationManager {
 public:
  /// `unusedFlag` is accepted for the callers' sake and not kept.
  SettingsContext(SettingsInstanceId const& instance, FeatureChangeObserverManager* observerManager,
                  EventObserverManager* eventManager, IAttributeFilterCreator* filterCreator,
                  IListOfFeaturesNotifier* listOfFeaturesNotifier, IDefaultValuesProvider* defaultValuesProvider,
                  FeaturePolicies const* policies, TranslatorUpgradeServices* upgradeServices, bool importFlag,
                  DataModelIds::IncludeOrExcludeContextsEnum contextsMode, bool unusedFlag = false,
                  bool firstDefaultFlag = false,
                  DataModelIds::DefaultSettingsEnum defaultSettingsKind = DataModelIds::DEFAULT_SETTINGS_ACTIVE);
  /// Copies every member but both default flags, which start clear in every copy.
  SettingsContext(SettingsContext const& other);
  SettingsContext& operator=(SettingsContext const&) = delete;
  ~SettingsContext() override;

  TranslatorUpgradeServices* GetTranslatorUpgradeServices() const { return m_pUpgradeServices; }
  IAttributeFilterCreator* GetAttributeFilterCreator() const { return m_pFilterCreator; }
  IListOfFeaturesNotifier* GetListOfFeaturesNotifier() const { return m_pListOfFeaturesNotifier; }
  IDefaultValuesProvider* GetDefaultValuesProvider() const { return m_pDefaultValuesProvider; }
  FeaturePolicies const* GetFeaturePolicies() const { return m_pPolicies; }
  /// True for the current and default instances: an import unspecifies the parents it does
  /// not find.
  bool GetImportFlag() const { return m_bImportFlag; }
  DataModelIds::IncludeOrExcludeContextsEnum GetContextsMode() const { return m_eContextsMode; }
  DataModelIds::DefaultSettingsEnum GetDefaultSettingsKind() const { return m_eDefaultSettingsKind; }

  bool GetFirstDefaultFlag() const { return m_bFirstDefaultFlag; }
  void SetFirstDefaultFlag(bool flag) { m_bFirstDefaultFlag = flag; }
  bool GetSecondDefaultFlag() const { return m_bSecondDefaultFlag; }
  void SetSecondDefaultFlag(bool flag) { m_bSecondDefaultFlag = flag; }

  /// Null until the data model attaches one to the current or default settings.
  SupportedFeatureNotificationManager* GetSupportedFeatureNotificationManager() const {
    return m_pSupportedFeatureNotificationManager;
  }
  void SetSupportedFeatureNotificationManager(SupportedFeatureNotificationManager* manager) {
    m_pSupportedFeatureNotificationManager = manager;
  }

 private:
  SettingsInstanceId m_instance;
  TranslatorUpgradeServices* m_pUpgradeServices;
  bool m_bFirstDefaultFlag;
  bool m_bSecondDefaultFlag = false;
  IAttributeFilterCreator* m_pFilterCreator;
  IListOfFeaturesNotifier* m_pListOfFeaturesNotifier;
  IDefaultValuesProvider* m_pDefaultValuesProvider;
  FeaturePolicies const* m_pPolicies;
  bool m_bImportFlag;
  DataModelIds::IncludeOrExcludeContextsEnum m_eContextsMode;
  DataModelIds::DefaultSettingsEnum m_eDefaultSettingsKind;
  SupportedFeatureNotificationManager* m_pSupportedFeatureNotificationManager = nullptr;
};
