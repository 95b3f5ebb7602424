// NotificationStagingArea: the notifications waiting per observer, their revocation and
// replacement, and their delivery in priority order with loop guards.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "Notification.h"
#include "NotificationBundle.h"
#include "ObserverRef.h"
#include "SharedPtr.h"

/// The deliveries a staging area gave up on: bundles dropped by its loop guards since last
/// cleared, and the priorities of the observers that lost them.
struct DroppedDeliveries {
  std::uint32_t bundles = 0;
  std::set<unsigned int> priorities;

  bool Any() const { return bundles != 0; }
};

/// One waiting bundle per observer reference, delivered lowest priority value first.
class NotificationStagingArea {
 public:
  NotificationStagingArea();
  ~NotificationStagingArea();

  /// Adds a copy of `notification` to the waiting bundle of `reference`; during a replacement
  /// only for the observers that lost a notification to it.
  void AddNotification(SharedPtr<ObserverRef>& reference, Notification const& notification);
  /// Starts a replacement: removes the waiting notifications matching `notification` and records
  /// the observers that lost one.
  void BeginNotificationReplacement(Notification const& notification);
  /// Ends the replacement in progress.
  void EndNotificationReplacement();
  /// Removes the waiting notifications matching `notification` from every bundle.
  void RevokeNotification(Notification const& notification);
  /// Drops the waiting bundle of `reference`, if any.
  void RemoveObserver(SharedPtr<ObserverRef>& reference);
  /// Delivers the waiting bundles, lowest reference first, including those staged meanwhile.
  /// An observer is served at most 21 times in a row and receives at most 12 equal bundles in a
  /// row. Exceptions of the standard family from an observer propagate; others are swallowed.
  void NotifyObservers();
  /// The observer whose bundle is being delivered now (the innermost delivery); null outside one.
  SharedPtr<ObserverRef> GetObserverInDelivery() const {
    return m_inDelivery.empty() ? SharedPtr<ObserverRef>() : m_inDelivery.begin()->first;
  }
  /// What the loop guards of NotifyObservers dropped since ClearDroppedDeliveries.
  DroppedDeliveries const& GetDroppedDeliveries() const { return m_dropped; }
  void ClearDroppedDeliveries() { m_dropped = DroppedDeliveries(); }
  /// Diagnostic hook; does nothing.
  void Dump(bool verbose) const;

 private:
  using BundleMap = std::map<SharedPtr<ObserverRef>, SharedPtr<NotificationBundle>>;

  NotificationStagingArea(NotificationStagingArea const&) = delete;
  NotificationStagingArea& operator=(NotificationStagingArea const&) = delete;

  void RevokeOrReplaceNotificationHelper(Notification const& notification, bool record);
  void DeliverOne(BundleMap::value_type entry);
  /// Drops the waiting bundle at `entry` undelivered, and notes it.
  void Drop(BundleMap::iterator entry);

  BundleMap m_waitingBundles;
  BundleMap m_inDelivery;
  std::set<SharedPtr<ObserverRef>> m_replacedObservers;
  bool m_bReplacementInProgress = false;
  DroppedDeliveries m_dropped;
};
