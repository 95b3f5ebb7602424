// A fake of the data model's feature services for tests: observer registrations, events,
// mass sets, transactions and undo go to real observer and transaction managers, the policies
// answer from the dictionary rows and the dumps do nothing; every other operation throws, so a
// test that reaches one fails loudly.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DataModelFeatureServices.h"
#include "DateTimeFeatureRef.h"
#include "DimensionFeatureRef.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "OptionFeatureRef.h"
#include "RangeFeatureRef.h"
#include "RangeOfDimensionFeatureRef.h"
#include "ResolutionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TransactionManager.h"
#include "TransactionRef.h"

/// Policies from the dictionary rows only; the capability answers are all false.
class RowOnlyFeaturePolicies : public FeaturePolicies {
 public:
  // The mode goes to the base class, which hands it back through GetDataModelMode; the services
  // below rely on that instead of keeping a copy.
  explicit RowOnlyFeaturePolicies(DataModelIds::DataModelModeEnum mode) : FeaturePolicies(mode) {}
  // This and the four answers below ignore the feature passed in, so a test cannot make a feature
  // required, read-only or part of JOTF through these policies.
  bool IsRequired(FeatureIdWithContext const&) const override { return false; }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsExportableToJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsPrintedToJotf(FeatureIdWithContext const&) const override { return false; }
};

class FakeDataModelServices : public DataModelFeatureServices {
 public:
  using SharedPath = FeatureChangeObserverManager::SharedPath;

  // The transaction manager receives a reference to this object while it is still being
  // constructed. By then the two observer managers and the policies exist, because members are
  // initialised in the order of their declaration, not in the order of this list.
  FakeDataModelServices()
      : m_features(CXString(u"DataModelFeatureChangeObserverManager")),
        m_events(CXString(u"DataModelEventObserverManager")),
        m_policies(DataModelIds::DM_MODE_DOC_AND_DEVICE),
        m_transactions(*this, 1) {}

  // ---- Observers ----
  void RegisterObserver(IObserver& observer, EventId event, unsigned int priority) override {
    // The event is wrapped in a subject, so a default EventId registers the observer for the
    // wildcard EVENT_ANY, and a concrete one for that event.
    m_events.RegisterObserver(observer, EventObserverSubject(event), priority);
  }
  void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                        FeatureChangeId change, unsigned int priority) override {
    // Clone makes a separate path and release passes its ownership to the shared pointer, so the
    // registration does not depend on how long the caller's path lives.
    m_features.RegisterObserver(observer, settings, SharedPath(path.Clone().release()), change, priority);
  }
  void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                        unsigned int priority) override {
    // Without a kind, the registration covers each kind except the parent-specified-or-created
    // one. A caller that needs that kind must use the overload that names it.
    RegisterObserver(observer, settings, path, DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, priority);
  }
  void UnregisterObserver(IObserver& observer, EventId event, unsigned int priority) override {
    // The event and the priority must be those of the registration; with another priority the
    // registration stays in place.
    m_events.UnregisterObserver(observer, EventObserverSubject(event), priority);
  }
  void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                          FeatureChangeId change, unsigned int priority) override {
    // The path is a fresh clone here as well, so the manager has to find the registration by the
    // contents of the path, not by the pointer.
    m_features.UnregisterObserver(observer, settings, SharedPath(path.Clone().release()), change, priority);
  }
  void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                          unsigned int priority) override {
    // The kind must stay the same as in the matching RegisterObserver overload. If the two
    // differed, some of the registered kinds would be left behind after this call.
    UnregisterObserver(observer, settings, path, DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
                       priority);
  }
  // Events go straight to their own manager and do not wait for NotifyObservers, which serves
  // feature changes.
  void ProcessEvent(EventNotification const& event) override { m_events.ProcessEventNotification(event); }
  // Upgrade registrations throw instead of being ignored; otherwise a test could wait for an
  // upgrade notification that no manager here would send.
  void RegisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {
    Unused();
  }
  void UnregisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {
    Unused();
  }
  void RegisterForUpgradeEvent(IObserver&, unsigned int) override { Unused(); }
  void UnregisterForUpgradeEvent(IObserver&, unsigned int) override { Unused(); }
  void RegisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override { Unused(); }
  void UnregisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override { Unused(); }
  // Delivery of feature changes is switched off here and on again in EndMassSet, so the two calls
  // belong in pairs. The event manager is not touched, so events still go through during a mass
  // set.
  void BeginMassSet() override { m_features.DisableObserverNotification(); }
  void EndMassSet() override { m_features.EnableObserverNotification(); }
  // The dump methods are empty instead of throwing, so code that writes its state on the way can
  // still run under test.
  void DumpEventsObserverManager() override {}
  void DumpFeaturesObserverManager() override {}

  // ---- Feature services ----
  bool IsFeatureSupported(FeatureIdWithContext const&, bool) override { return Unused(), false; }
  // A body without a return statement is valid here because Unused does not return. This also
  // spares the fake from building a reference object that has no feature behind it.
  ListOfFeaturesRef GetFeatures(FeatureId const&) override { Unused(); }
  ListOfFeaturesRef GetFeatures() override { Unused(); }
  std::unique_ptr<FeatureRef> GetFeature(FeatureIdWithContext const&) override { Unused(); }
  ListOfFeaturesRef GetListOfFeatures(FeatureIdWithContext const&) override { Unused(); }
  ListOfValuesRef GetListOfValues(FeatureIdWithContext const&) override { Unused(); }
  BooleanFeatureRef GetBooleanFeature(FeatureIdWithContext const&) override { Unused(); }
  IntegerFeatureRef GetIntegerFeature(FeatureIdWithContext const&) override { Unused(); }
  DimensionFeatureRef GetDimensionFeature(FeatureIdWithContext const&) override { Unused(); }
  OptionFeatureRef GetOptionFeature(FeatureIdWithContext const&) override { Unused(); }
  RangeFeatureRef GetRangeFeature(FeatureIdWithContext const&) override { Unused(); }
  RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(FeatureIdWithContext const&) override { Unused(); }
  ResolutionFeatureRef GetResolutionFeature(FeatureIdWithContext const&) override { Unused(); }
  BytesFeatureRef GetBytesFeature(FeatureIdWithContext const&) override { Unused(); }
  DateTimeFeatureRef GetDateTimeFeature(FeatureIdWithContext const&) override { Unused(); }
  StringFeatureRef GetStringFeature(FeatureIdWithContext const&) override { Unused(); }
  void ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum) override { Unused(); }
  void ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum) override { Unused(); }
  // The filter arrives by value in a unique_ptr, so it is destroyed when the exception leaves the
  // call, and the caller no longer has it.
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(std::unique_ptr<AttributeFilter>) override {
    Unused();
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
      DataModelIds::FeaturesParticipatingInFormatEnum, DataModelIds::IncludeOrExcludeContextsEnum,
      DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    Unused();
  }
  std::unique_ptr<JotfTranslator> GetJotfTranslator(std::unique_ptr<AttributeFilter>) override { Unused(); }
  std::unique_ptr<JotfTranslator> GetJotfTranslator(DataModelIds::FeaturesParticipatingInFormatEnum) override {
    Unused();
  }
  std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(FeatureIdWithContext const&) const override {
    // The comma expression calls Unused first, so the null pointer is not returned; it gives the
    // return statement a value of the right type.
    return Unused(), nullptr;
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaults(
      DataModelIds::FeaturesParticipatingInFormatEnum) override {
    Unused();
  }
  // The accessors that return a reference have no object to refer to, so throwing is the one
  // answer they can give.
  MediaHandler& GetMediaHandlerRef() override { Unused(); }
  SpecialPagesServices& GetSpecialPagesServices() override { Unused(); }
  std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForSpecificSettings(SettingsInstanceId) override {
    Unused();
  }
  NamedPaperServices& GetNamedPaperServices() override { Unused(); }
  CbrServices& GetCbrServices() override { Unused(); }
  UpgradeServices& GetUpgradeServicesRef() override { Unused(); }
  TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() override { Unused(); }
  void GetAllContextsForFeature(FeatureId, std::vector<FeatureIdWithContext>&) override { Unused(); }
  void SetToDefaultValues(SetOfSettingIds const&, DataModelIds::FeaturesParticipatingInFormatEnum,
                          DataModelIds::IncludeOrExcludeContextsEnum, DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    Unused();
  }
  // Recording, undo and the open transactions all go to the one real manager; the fake keeps no
  // transaction state of its own that could drift from it.
  void RecordTransactions() override { m_transactions.RecordTransactions(); }
  bool CanUndo() const override { return m_transactions.CanUndo(); }
  // This getter and the group one below differ just in the flag given to TransactionRef: false
  // here, true for a group. The caller owns the returned object and so decides when it is
  // destroyed.
  std::unique_ptr<TransactionRef> GetOpenTransactionRef() override {
    return std::make_unique<TransactionRef>(m_transactions, false);
  }
  std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() override {
    return std::make_unique<TransactionRef>(m_transactions, true);
  }
  void UndoLastTransaction() override { m_transactions.UndoLastTransaction(); }
  void DumpCapabilitiesManager() override {}
  void DumpCbrServices() override {}
  void DumpConstraintEngine() override {}
  void DumpCurrentSettings() override {}
  void DumpDefaultSettings() override {}
  void DumpFeatureContextTracker() override {}
  void DumpNamedPaperServices() override {}
  void DumpPrintWith() override {}
  void DumpRequiredFeatureHandler() override {}
  void Dump() override {}
  // Does nothing, so calling it leaves registrations, staged changes and recorded transactions as
  // they are.
  void ClearPrevious() override {}
  void AddOptionConstrAlias(FeatureIdWithContext const&, ValueId const&, FeatureIdWithContext const&,
                            ValueId const&) override {
    Unused();
  }
  bool AreFeatureRestrictionsActiveForConstraints() override { return Unused(), false; }
  void SetFeatureRestrictionsForConstraints(std::vector<FeatureIdWithContext> const&) override { Unused(); }
  void RemoveFeatureRestrictionsForConstraints() override { Unused(); }
  // The answer comes from the policies, so the mode chosen in the constructor is held in one place
  // and the two cannot disagree.
  DataModelIds::DataModelModeEnum GetDataModelMode() const override { return m_policies.GetDataModelMode(); }

  // ---- Data-model feature services ----
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
      DataModelIds::FeaturesParticipatingInFormatEnum, DataModelIds::DefaultSettingsEnum) override {
    Unused();
  }
  // Throws although a null pointer would fit the return type; code that checks for null would
  // otherwise take its other branch unnoticed.
  IStateInfoManager* GetStateInfoManagerPtr() override { Unused(); }
  CapabilitiesManager& GetCapabilitiesRef() override { Unused(); }
  CapabilitiesManager const& GetCapabilitiesRef() const override { Unused(); }
  DefaultSettings& GetDefaultSettingsRef() override { Unused(); }
  DefaultSettings const& GetDefaultSettingsRef() const override { Unused(); }
  Settings& GetCurrentSettingsRef() override { Unused(); }
  StatusFeatureManager& GetStatusFeatureManager() override { Unused(); }
  // Returns the same manager that RegisterObserver and NotifyObservers use, so a test may stage
  // changes here directly and still reach observers registered through the services.
  FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() override { return m_features; }
  SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() override { Unused(); }
  // This is likewise the manager behind ProcessEvent and the event registrations, not a second
  // one.
  EventObserverManager& GetEventObserverManagerRef() override { return m_events; }
  UpgradeServices const& GetUpgradeServicesRef() const override { Unused(); }
  TranslatorUpgradeServices const& GetTranslatorUpgradeServicesRef() const override { Unused(); }
  void DumpSpecialPagesServices() override {}
  void DumpTransactionManager() override {}
  // RowOnlyFeaturePolicies does not override this query, so the answer is that of the
  // FeaturePolicies base class, unlike the five queries fixed to false.
  bool IsFeatureStateOnly(FeatureIdWithContext const& feature) const override {
    return m_policies.IsStateOnlyFeature(feature);
  }
  // Delivers the feature changes staged so far. Observers of priority 0 are the exception: they
  // are served as soon as a change is added.
  void NotifyObservers() override { m_features.NotifyObservers(); }
  RequiredFeatureHandler& GetRequiredFeatureHandler() override { Unused(); }
  void ExecuteCapabilitiesValidationOnSettings(Settings&, SettingsValidator::SettingsValidatorModeEnum,
                                               EnforceRequiredFeaturesEnum) override {
    Unused();
  }
  // Hands out the fake policies as their base type; the virtual calls still reach the overrides
  // that answer false.
  FeaturePolicies const& GetFeaturePoliciesRef() const override { return m_policies; }
  // Gives access to the manager that also serves RecordTransactions and the undo calls, so a
  // transactor attached to it takes part in the same transactions.
  TransactionManager& GetTransactionManagerRef() override { return m_transactions; }
  FeatureContextTracker& GetFeatureContextTrackerRef() override { Unused(); }
  // An empty path is returned instead of an exception, so code that merely asks for the root can
  // go on.
  CXString GetDataFilesRootPath() const override { return CXString(); }
  std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(FeatureIdWithContext const&) const override {
    return Unused(), nullptr;
  }
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum,
                                                         DataModelIds::IncludeOrExcludeContextsEnum,
                                                         DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    return Unused(), nullptr;
  }

 private:
  // It is static so that the const methods can call it too, and marked noreturn so that the
  // methods with a return type may end with the call. The exception is a logic_error, so a handler
  // for std::exception in the tested code would catch it.
  [[noreturn]] static void Unused() { throw std::logic_error("not part of the fake feature services"); }

  FeatureChangeObserverManager m_features;
  EventObserverManager m_events;
  RowOnlyFeaturePolicies m_policies;
  // Declared last, so it is initialised after the other three members and destroyed before them.
  // Keep it last: it holds its place on the strength of this order, as its constructor is given
  // the whole object.
  TransactionManager m_transactions;
};
