// SavedSettingsMgr: the administrator's common-feature policy carried into the data model: its
// records written into the defaults and the current settings, defaults that drift put back, and
// constraints that hold the enforced values. Device records (kind 2) are not applied here.
#include "CommonConfigurationDataManager.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintEngineIds.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextSet.h"
#include "DataModelObserverInterfaces.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "IConstraintsIntegratorMkII.h"
#include "IDefaultSettings.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "OptionFeatureRef.h"
#include "SavedSettingsMgr.h"
#include "SettingIdWithContext.h"
#include "SharedPtr.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"

using namespace DataModelIds;

namespace {

// These numbers belong to different fields of a record: kDocumentRecord is compared with context,
// kOptionValue and kListOfValues with valueKind, kNotEnforced and kEnforcedSetting with
// enforcement. kOptionValue and kEnforcedSetting are both 2, so swapping them would compile and go
// unnoticed.
constexpr std::uint32_t kDocumentRecord = 1;
constexpr std::uint32_t kOptionValue = 2;
constexpr std::uint32_t kListOfValues = 11;
constexpr std::uint32_t kNotEnforced = 0;
constexpr std::uint32_t kEnforcedSetting = 2;
constexpr LONG kSides = 46;
constexpr LONG kMediaType = 175;
constexpr LONG kDriverPdl = 231;
constexpr std::uint32_t kPolicyMessage = 11790;
/// The plain media types on which two-sided printing is held.
constexpr LONG kPlainMediaTypes[] = {5001, 6800, 6808, 6830, 6839, 6810, 6884};
constexpr LONG kTwoSided[] = {5421, 5422};

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

// N is deduced from the array, so a list above can grow or shrink without a count to keep in step.
template <std::size_t N>
ValSet Values(LONG const (&values)[N]) {
  ValSet set;
  for (LONG value : values) set.Add(V(value));
  return set;
}

/// The record's constraint: two-sided printing only on plain media for "sides", else the
/// record's value held whatever the page-description language.
SharedPtr<ConstraintMkIIDefinition> PolicyConstraint(EnforcedFeatureRecord const& record) {
  // For this feature the record's valueId plays no part: a record with featureId 46 yields the
  // same constraint whatever value it carries.
  if (record.featureId == kSides) {
    Condition const trigger(ConstrainableFeature(F(kMediaType), ContextSet::AnyJobOrExceptionEffectiveMediaCol(), SET_INCLUDE),
                            EQUAL_TO, Values(kPlainMediaTypes), ConditionOptions());
    Condition const target(ConstrainableFeature(F(kSides), ContextSet::AnyJobOrException(), SET_INCLUDE), EQUAL_TO,
                           Values(kTwoSided), ConditionOptions());
    return SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, ConstraintMkIIOptions()));
  }
  Condition const trigger(ConstrainableFeature(static_cast<tagFeatureEnum>(kDriverPdl)), NOT_EQUAL_TO,
                          static_cast<tagValueEnum>(5001), ConditionOptions());
  Condition const target(ConstrainableFeature(static_cast<tagFeatureEnum>(record.featureId)), EQUAL_TO,
                         static_cast<tagValueEnum>(record.valueId), ConditionOptions());
  // Only this form of the constraint carries kPolicyMessage; the one for kSides is built with
  // default options.
  return SharedPtr<ConstraintMkIIDefinition>(
      new ConstraintMkIIDefinition(trigger, target, ConstraintMkIIOptions(kPolicyMessage)));
}

}  // namespace

void SavedSettingsMgr::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  // The pointer is kept, not owned, because ApplyPolicyRecordToDefaults later takes the observer
  // off and puts it back through it.
  m_pObserverInterfaces = &interfaces;
  // Resetting first destroys the previous policy manager before its successor is built; assigning
  // the make_unique result alone would have both alive for a moment. Clearing the records keeps a
  // repeated registration from starting with old ones.
  m_pPolicyManager.reset();
  m_policyRecords.clear();
  m_pPolicyManager = std::make_unique<CommonFeatureConfigMgr>(m_driverName, m_printerName, m_workflowType);
  m_pPolicyManager->GetEnforcedFeatureSettings(m_policyRecords);
  for (EnforcedFeatureRecord const& record : m_policyRecords) {
    if (record.context != kDocumentRecord) continue;
    interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), FeatureIdWithContext(F(record.featureId)),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_CURRENT_SETTINGS_FOLLOWERS);
  }
}

// Tells whether drifted defaults may be overwritten with policy values. The administrator context
// answers before the integrator is looked at, so true does not imply that m_pIntegrator is set.
// The user context needs the standard defaults to be active; both application contexts need
// overridden defaults and nothing stored, so kApplication with m_storedDefaults at kUserOnly gives
// false.
bool SavedSettingsMgr::DefaultsAdmitRecords() {
  if (m_defaultsContext == kAdministrator) return true;
  if (!m_pIntegrator) return false;
  DefaultSettingsEnum const active = m_pIntegrator->GetAdvancedDefaultSettingsInterface().GetActiveDefaults();
  if (m_defaultsContext == kUser) return active == DEFAULT_SETTINGS_STANDARD;
  return active == DEFAULT_SETTINGS_OVERRIDDEN && m_storedDefaults == kNone;
}

// Only single option values become constraints; a list record is turned down in every context. An
// enforcement of 1, for example, passes for kUser, which rejects only 0, but fails for
// kApplication, which accepts only 2.
bool SavedSettingsMgr::ConstraintsAdmit(EnforcedFeatureRecord const& record) const {
  if (record.context != kDocumentRecord || record.valueKind != kOptionValue) return false;
  if (m_defaultsContext == kAdministrator) return true;
  if (m_defaultsContext == kUser) return record.enforcement != kNotEnforced;
  return record.enforcement == kEnforcedSetting;
}

// A document record with enforcement 2 is admitted in every context. One with enforcement 0 acts
// as a mere default: kUser takes it only while no user defaults are stored (kNone or
// kAdministratorOnly), and the application contexts also require loadingDefaults.
bool SavedSettingsMgr::CurrentSettingsAdmit(EnforcedFeatureRecord const& record, bool loadingDefaults) const {
  if (record.context != kDocumentRecord) return false;
  if (m_defaultsContext == kAdministrator) return true;
  if (record.enforcement == kEnforcedSetting) return true;
  if (m_defaultsContext == kUser) return record.enforcement != kNotEnforced || !UserDefaultsStored();
  return loadingDefaults && !UserDefaultsStored();
}

void SavedSettingsMgr::AddPolicyConstraints(SourceDataIntegratorInterfaces& integrator) {
  // A first pass looks for an admitted record, so the constraints integrator is not requested when
  // there is nothing to add.
  bool any = false;
  for (EnforcedFeatureRecord const& record : m_policyRecords) any = any || ConstraintsAdmit(record);
  if (!any) return;
  IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
  for (EnforcedFeatureRecord const& record : m_policyRecords)
    if (ConstraintsAdmit(record)) constraints.AddConstraintDefinition(PolicyConstraint(record));
}

// Neither context nor enforcement is tested here, so the caller decides whether the record
// applies. Value kinds other than the two handled leave the defaults as they are.
void SavedSettingsMgr::ApplyPolicyRecordToDefaults(ListOfFeaturesRef& defaults, EnforcedFeatureRecord const& record) {
  FeatureId const feature = F(record.featureId);
  if (record.valueKind == kOptionValue) {
    defaults.GetOptionFeature(feature).SetValue(V(record.valueId), true, false);
  } else if (record.valueKind == kListOfValues) {
    // The manager's own change of the defaults must not come back to it as drift.
    FeatureIdWithContext const path(feature);
    // These arguments must match those used at registration, priority included, so that the same
    // observer entry is meant. The pointer is null until registration has run.
    if (m_pObserverInterfaces)
      m_pObserverInterfaces->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), path,
                                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                                OBSERVER_PRIORITY_CURRENT_SETTINGS_FOLLOWERS);
    ListOfValuesRef list = defaults.GetListOfValues(feature);
    // Emptying the list first leaves the policy value as its single item, whatever was there
    // before.
    list.DeleteAllItems();
    list.CreateOptionFeature().SetValue(V(record.valueId), true, false);
    list.SetIsSpecified(true);
    if (m_pObserverInterfaces)
      m_pObserverInterfaces->RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), path,
                                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                              OBSERVER_PRIORITY_CURRENT_SETTINGS_FOLLOWERS);
  }
}

// Records are applied in their stored order, so when two admitted records name the same feature
// the later one wins. Without feature services the call does nothing.
void SavedSettingsMgr::ApplyPolicyToCurrentSettings(bool loadingDefaults) {
  if (!m_pServices) return;
  for (EnforcedFeatureRecord const& record : m_policyRecords) {
    if (!CurrentSettingsAdmit(record, loadingDefaults)) continue;
    FeatureIdWithContext const path(F(record.featureId));
    // A policy may name a feature this data model lacks; such a record is skipped before any
    // reference to the feature is requested.
    if (!m_pServices->IsFeatureSupported(path, true)) continue;
    if (record.valueKind == kListOfValues) {
      ListOfValuesRef list = m_pServices->GetListOfValues(path);
      list.DeleteAllItems();
      list.CreateOptionFeature().SetValue(V(record.valueId), true, false);
      list.SetIsSpecified(true);
    } else if (record.valueKind == kOptionValue) {
      m_pServices->GetOptionFeature(path).SetValue(V(record.valueId), true, false);
    }
  }
}

// The cast to NotificationBundle is unchecked, so the caller must pass nothing else.
void SavedSettingsMgr::ProcessPolicyDrift(INotification const& notification) {
  auto const& bundle = static_cast<NotificationBundle const&>(notification);
  NotificationBundleIterator iterator = bundle.GetIterator();
  while (iterator.MoreNotifications()) {
    // GetNext runs before any test, so every continue below still moves the iterator on. A
    // notification of another type gives null here and is passed over.
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&iterator.GetNext());
    if (!change || change->GetSettingsInstanceId() != SettingsInstanceId(SETTINGS_DEFAULT) ||
        change->GetFeatureChangeId() != FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED))
      continue;
    // The integrator is tested separately because DefaultsAdmitRecords returns true for
    // kAdministrator even when it is null.
    if (!DefaultsAdmitRecords() || !m_pIntegrator) continue;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    if (!path || path->IsFeatJob()) continue;
    LONG const feature = path->GetFeatureId().GetFeatureEnum();
    for (EnforcedFeatureRecord const& record : m_policyRecords) {
      if (static_cast<LONG>(record.featureId) != feature) continue;
      ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
      ApplyPolicyRecordToDefaults(defaults, record);
      // The first record with the feature's id settles the value; later ones for the same feature
      // are not consulted.
      break;
    }
  }
}
