// EventObserverManager: registration and immediate delivery through the observer framework.
#include "EventObserverManager.h"

#include "IObserver.h"
#include "ObserverManager.h"

EventObserverManager::EventObserverManager(CXString const& name)
    : m_manager(std::make_unique<ObserverManager>(name, true)) {}

EventObserverManager::~EventObserverManager() = default;

bool EventObserverManager::HasObservers() const { return m_manager->HasObservers(); }

void EventObserverManager::RegisterObserver(IObserver& observer, EventObserverSubject const& subject,
                                            unsigned int priority) {
  SharedPtr<ObserverRef> reference = observer.GetObserverRef(priority);
  m_manager->RegisterObserver(reference, subject);
}

void EventObserverManager::UnregisterObserver(IObserver& observer, EventObserverSubject const& subject,
                                              unsigned int priority) {
  SharedPtr<ObserverRef> reference = observer.GetObserverRef(priority);
  m_manager->UnregisterObserver(reference, subject);
}

void EventObserverManager::ProcessEventNotification(EventNotification const& notification) {
  ProcessEventNotification(notification, static_cast<EventObserverSubject const&>(notification.GetObserverSubject()));
}

void EventObserverManager::ProcessEventNotification(EventNotification const& notification,
                                                    EventObserverSubject const& subject) {
  m_manager->SendNotification(notification, subject);
}
