// NoDataModelObservers: an observer side that takes every registration and event and keeps none,
// for readers that run a data source outside a data model (listings, benchmarks, fuzzing).
#pragma once

#include "DataModelObserverInterfaces.h"

class NoDataModelObservers : public DataModelObserverInterfaces {
 public:
  void RegisterObserver(IObserver&, EventId, unsigned int) override {}
  void RegisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, FeatureChangeId,
                        unsigned int) override {}
  void RegisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void UnregisterObserver(IObserver&, EventId, unsigned int) override {}
  void UnregisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, FeatureChangeId,
                          unsigned int) override {}
  void UnregisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void ProcessEvent(EventNotification const&) override {}
  void RegisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void UnregisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void RegisterForUpgradeEvent(IObserver&, unsigned int) override {}
  void UnregisterForUpgradeEvent(IObserver&, unsigned int) override {}
  void RegisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  void UnregisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  void BeginMassSet() override {}
  void EndMassSet() override {}
  void DumpEventsObserverManager() override {}
  void DumpFeaturesObserverManager() override {}
};
