// ObserverManagerWithNotificationBundling: staging, replacing, revoking and releasing bundles.
#include "ObserverManagerWithNotificationBundling.h"

ObserverManagerWithNotificationBundling::ObserverManagerWithNotificationBundling(CXString const& name,
                                                                                 bool lookUpEquivalentSubject)
    : ObserverManager(name, lookUpEquivalentSubject) {}

ObserverManagerWithNotificationBundling::~ObserverManagerWithNotificationBundling() = default;

void ObserverManagerWithNotificationBundling::DeliverNotification(SharedPtr<ObserverRef>& reference,
                                                                  Notification const& notification) {
  if (reference->GetObserverPriority() == 0) {
    ObserverManager::DeliverNotification(reference, notification);
    return;
  }
  m_stagingArea.AddNotification(reference, notification);
}

void ObserverManagerWithNotificationBundling::AddNotification(Notification const& notification,
                                                              IObserverSubject const& subject) {
  SendNotification(notification, subject);
}

void ObserverManagerWithNotificationBundling::ReplaceNotification(Notification const& oldNotification,
                                                                  Notification const& newNotification) {
  // The replacement ends on every exit: left open, it would keep every later notification from
  // being staged.
  struct ReplacementGuard {
    NotificationStagingArea& area;
    ~ReplacementGuard() { area.EndNotificationReplacement(); }
  } guard{m_stagingArea};
  m_stagingArea.BeginNotificationReplacement(oldNotification);
  SendNotification(newNotification, newNotification.GetObserverSubject());
}

void ObserverManagerWithNotificationBundling::RevokeNotification(Notification const& notification) {
  m_stagingArea.RevokeNotification(notification);
}

void ObserverManagerWithNotificationBundling::NotifyObservers() {
  if (m_uiDisableCount == 0) m_stagingArea.NotifyObservers();
}

void ObserverManagerWithNotificationBundling::DisableObserverNotification() { ++m_uiDisableCount; }

void ObserverManagerWithNotificationBundling::EnableObserverNotification() {
  if (m_uiDisableCount == 0) return;  // unpaired: the count must not wrap round
  if (--m_uiDisableCount == 0) NotifyObservers();
}
