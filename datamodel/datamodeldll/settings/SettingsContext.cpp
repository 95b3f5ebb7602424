// SettingsContext: construction and copying of the parameters of a settings instance.
#include "SettingsContext.h"

// Fills the parameter bundle on top of the notification base, which receives the same instance and
// the two observer managers. The services are kept as plain pointers, neither checked for null nor
// owned, so they must outlive the context and every copy of it. The second default flag and the
// supported-feature manager are not parameters: they start as false and null through their member
// initialisers. The copy constructor lists its members by hand, so a new member must be added
// there too or copies will not carry it over.
SettingsContext::SettingsContext(SettingsInstanceId const& instance, FeatureChangeObserverManager* observerManager,
                                 EventObserverManager* eventManager, IAttributeFilterCreator* filterCreator,
                                 IListOfFeaturesNotifier* listOfFeaturesNotifier,
                                 IDefaultValuesProvider* defaultValuesProvider, FeaturePolicies const* policies,
                                 TranslatorUpgradeServices* upgradeServices, bool importFlag,
                                 DataModelIds::IncludeOrExcludeContextsEnum contextsMode, bool /*unusedFlag*/,
                                 bool firstDefaultFlag, DataModelIds::DefaultSettingsEnum defaultSettingsKind)
    : SettingsNotificationManager(instance, observerManager, eventManager),
      m_instance(instance),
      m_pUpgradeServices(upgradeServices),
      m_bFirstDefaultFlag(firstDefaultFlag),
      m_pFilterCreator(filterCreator),
      m_pListOfFeaturesNotifier(listOfFeaturesNotifier),
      m_pDefaultValuesProvider(defaultValuesProvider),
      m_pPolicies(policies),
      m_bImportFlag(importFlag),
      m_eContextsMode(contextsMode),
      m_eDefaultSettingsKind(defaultSettingsKind) {}

// Every copy starts with both default flags clear: they mark what one instance is doing.
SettingsContext::SettingsContext(SettingsContext const& other)
    : SettingsNotificationManager(other),
      m_instance(other.m_instance),
      m_pUpgradeServices(other.m_pUpgradeServices),
      m_bFirstDefaultFlag(false),
      m_bSecondDefaultFlag(false),
      m_pFilterCreator(other.m_pFilterCreator),
      m_pListOfFeaturesNotifier(other.m_pListOfFeaturesNotifier),
      m_pDefaultValuesProvider(other.m_pDefaultValuesProvider),
      m_pPolicies(other.m_pPolicies),
      m_bImportFlag(other.m_bImportFlag),
      m_eContextsMode(other.m_eContextsMode),
      m_eDefaultSettingsKind(other.m_eDefaultSettingsKind),
      m_pSupportedFeatureNotificationManager(other.m_pSupportedFeatureNotificationManager) {}

// Nothing behind the stored pointers is deleted here; only the base destructor has work to do,
// clearing its tables of announced paths.
SettingsContext::~SettingsContext() = default;
