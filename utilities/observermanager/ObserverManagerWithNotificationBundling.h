// ObserverManagerWithNotificationBundling: an observer manager that holds back notifications
// per observer and delivers them as bundles when told to.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "IObserverSubject.h"
#include "Notification.h"
#include "NotificationStagingArea.h"
#include "ObserverManager.h"
#include "ObserverRef.h"
#include "SharedPtr.h"

/// Observers of priority 0 receive each notification at once; the others receive one bundle
/// per delivery pass, lowest priority value first.
class ObserverManagerWithNotificationBundling : public ObserverManager {
 public:
  ObserverManagerWithNotificationBundling(CXString const& name, bool lookUpEquivalentSubject);
  ~ObserverManagerWithNotificationBundling() override;

  /// The same as SendNotification.
  virtual void AddNotification(Notification const& notification, IObserverSubject const& subject);
  /// Replaces the waiting notifications matching `oldNotification` by `newNotification`: only the
  /// observers that lost one have the new one staged; those of priority 0 receive it at once.
  virtual void ReplaceNotification(Notification const& oldNotification, Notification const& newNotification);
  /// Removes the waiting notifications matching `notification`.
  virtual void RevokeNotification(Notification const& notification);
  /// Delivers the waiting bundles unless notification is disabled.
  virtual void NotifyObservers();

  /// Holds back delivery; calls nest.
  void DisableObserverNotification();
  /// Ends one DisableObserverNotification; the last one delivers. Ignored when not disabled.
  void EnableObserverNotification();

  /// The observer whose bundle is being delivered now, so that a change it makes can be told to
  /// come from it; null outside a delivery.
  SharedPtr<ObserverRef> GetObserverInDelivery() const { return m_stagingArea.GetObserverInDelivery(); }
  /// The bundles the delivery's loop guards dropped since ClearDroppedDeliveries, so that a
  /// caller can say that observers were given up on.
  DroppedDeliveries const& GetDroppedDeliveries() const { return m_stagingArea.GetDroppedDeliveries(); }
  void ClearDroppedDeliveries() { m_stagingArea.ClearDroppedDeliveries(); }

 protected:
  /// At once for priority 0, else staged for the observer.
  void DeliverNotification(SharedPtr<ObserverRef>& reference, Notification const& notification) override;

 private:
  NotificationStagingArea m_stagingArea;
  std::uint32_t m_uiDisableCount = 0;
};
