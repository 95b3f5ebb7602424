// DataModelObserverInterfaces: how observers subscribe to the events and feature changes of a
// data model, and how mass changes are bracketed; the feature services derive from it.
#pragma once

#include "EventId.h"
#include "FeatureChangeId.h"
#include "SettingsInstanceId.h"

class EventNotification;
class IObserver;
class SettingIdWithContext;

/// The observer side of the data model; every operation is the implementer's.
class DataModelObserverInterfaces {
 public:
  DataModelObserverInterfaces() = default;
  virtual ~DataModelObserverInterfaces() = default;

  /// The observer receives that event (21001: every event).
  virtual void RegisterObserver(IObserver& observer, EventId event, unsigned int priority) = 0;
  /// The observer receives changes of that kind to that setting in that instance; each may
  /// hold wildcards.
  virtual void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                                FeatureChangeId change, unsigned int priority) = 0;
  /// Every change to that setting.
  virtual void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                                unsigned int priority) = 0;
  virtual void UnregisterObserver(IObserver& observer, EventId event, unsigned int priority) = 0;
  virtual void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                                  FeatureChangeId change, unsigned int priority) = 0;
  virtual void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                                  unsigned int priority) = 0;
  /// Delivers an event to its observers.
  virtual void ProcessEvent(EventNotification const& event) = 0;
  virtual void RegisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                       SettingIdWithContext const& path, unsigned int priority) = 0;
  virtual void UnregisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                         SettingIdWithContext const& path, unsigned int priority) = 0;
  virtual void RegisterForUpgradeEvent(IObserver& observer, unsigned int priority) = 0;
  virtual void UnregisterForUpgradeEvent(IObserver& observer, unsigned int priority) = 0;
  virtual void RegisterFeatureChangeDebugger(SettingsInstanceId settings, SettingIdWithContext const& path) = 0;
  virtual void UnregisterFeatureChangeDebugger(SettingsInstanceId settings, SettingIdWithContext const& path) = 0;
  /// Starts a mass change: notifications wait until the matching end.
  virtual void BeginMassSet() = 0;
  virtual void EndMassSet() = 0;
  /// Diagnostic dumps of the two observer managers; they do nothing.
  virtual void DumpEventsObserverManager() = 0;
  virtual void DumpFeaturesObserverManager() = 0;
};
