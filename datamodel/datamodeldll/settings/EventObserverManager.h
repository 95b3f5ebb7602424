// EventObserverManager: the events of the data model, delivered at once to every observer
// registered for the event, then to those registered for every event.
#pragma once

#include <memory>

#include "CXString.h"
#include "EventNotification.h"
#include "EventObserverSubject.h"

class IObserver;
class ObserverManager;

/// No bundling, no staging: an event is complete when ProcessEventNotification returns.
class EventObserverManager {
 public:
  explicit EventObserverManager(CXString const& name);
  ~EventObserverManager();
  EventObserverManager(EventObserverManager const&) = delete;
  EventObserverManager& operator=(EventObserverManager const&) = delete;

  bool HasObservers() const;
  /// `observer` receives the subject's event (every event for 21001) at `priority`.
  void RegisterObserver(IObserver& observer, EventObserverSubject const& subject, unsigned int priority);
  /// Removes that registration; the priority must be the one registered with.
  void UnregisterObserver(IObserver& observer, EventObserverSubject const& subject, unsigned int priority);
  /// Sends the event to its observers: those of the event first, then those of 21001.
  void ProcessEventNotification(EventNotification const& notification);
  void Dump() const {}

 private:
  void ProcessEventNotification(EventNotification const& notification, EventObserverSubject const& subject);

  std::unique_ptr<ObserverManager> m_manager;
};
