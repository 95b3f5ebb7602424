// A fake of the data model's feature services for tests: observer registrations, events,
// mass sets, transactions and undo go to real observer and transaction managers; every other
// operation throws, so a test that reaches one fails loudly.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "DataModelFeatureServices.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "TransactionManager.h"
#include "TransactionRef.h"

/// Policies from the dictionary rows only; the capability answers are all false.
class RowOnlyFeaturePolicies : public FeaturePolicies {
 public:
  explicit RowOnlyFeaturePolicies(DataModelIds::DataModelModeEnum mode) : FeaturePolicies(mode) {}
  bool IsRequired(FeatureIdWithContext const&) const override { return false; }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsExportableToJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsPrintedToJotf(FeatureIdWithContext const&) const override { return false; }
};

class FakeDataModelServices : public DataModelFeatureServices {
 public:
  using SharedPath = FeatureChangeObserverManager::SharedPath;

  FakeDataModelServices()
      : m_features(CXString(u"DataModelFeatureChangeObserverManager")),
        m_events(CXString(u"DataModelEventObserverManager")),
        m_policies(DataModelIds::DM_MODE_DOC_AND_DEVICE),
        m_transactions(*this, 1) {}

  // ---- Observers ----
  void RegisterObserver(IObserver& observer, EventId event, unsigned int priority) override {
    m_events.RegisterObserver(observer, EventObserverSubject(event), priority);
  }
  void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                        FeatureChangeId change, unsigned int priority) override {
    m_features.RegisterObserver(observer, settings, SharedPath(path.Clone().release()), change, priority);
  }
  void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                        unsigned int priority) override {
    RegisterObserver(observer, settings, path, DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, priority);
  }
  void UnregisterObserver(IObserver& observer, EventId event, unsigned int priority) override {
    m_events.UnregisterObserver(observer, EventObserverSubject(event), priority);
  }
  void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                          FeatureChangeId change, unsigned int priority) override {
    m_features.UnregisterObserver(observer, settings, SharedPath(path.Clone().release()), change, priority);
  }
  void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                          unsigned int priority) override {
    UnregisterObserver(observer, settings, path, DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
                       priority);
  }
  void ProcessEvent(EventNotification const& event) override { m_events.ProcessEventNotification(event); }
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
  void BeginMassSet() override { m_features.DisableObserverNotification(); }
  void EndMassSet() override { m_features.EnableObserverNotification(); }
  void DumpEventsObserverManager() override {}
  void DumpFeaturesObserverManager() override {}

  // ---- Feature services ----
  bool IsFeatureSupported(FeatureIdWithContext const&, bool) override { return Unused(), false; }
  std::unique_ptr<FeatureIdWithContext const> GetAppropriateFeatureForDefaults(FeatureIdWithContext const&) override {
    return Unused(), nullptr;
  }
  void GetAllContextsForFeature(FeatureId, std::vector<FeatureIdWithContext>&) override { Unused(); }
  void SetToDefaultValues(SetOfSettingIds const&, DataModelIds::FeaturesParticipatingInFormatEnum,
                          DataModelIds::IncludeOrExcludeContextsEnum, DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    Unused();
  }
  void RecordTransactions() override { m_transactions.RecordTransactions(); }
  bool CanUndo() const override { return m_transactions.CanUndo(); }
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
  void ClearPrevious() override {}
  DataModelIds::DataModelModeEnum GetDataModelMode() const override { return m_policies.GetDataModelMode(); }

  // ---- Data-model feature services ----
  FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() override { return m_features; }
  EventObserverManager& GetEventObserverManagerRef() override { return m_events; }
  void DumpSpecialPagesServices() override {}
  void DumpTransactionManager() override {}
  bool IsFeatureStateOnly(FeatureIdWithContext const& feature) const override {
    return m_policies.IsStateOnlyFeature(feature);
  }
  void NotifyObservers() override { m_features.NotifyObservers(); }
  FeaturePolicies const& GetFeaturePoliciesRef() const override { return m_policies; }
  TransactionManager& GetTransactionManagerRef() override { return m_transactions; }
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
  [[noreturn]] static void Unused() { throw std::logic_error("not part of the fake feature services"); }

  FeatureChangeObserverManager m_features;
  EventObserverManager m_events;
  RowOnlyFeaturePolicies m_policies;
  TransactionManager m_transactions;
};
