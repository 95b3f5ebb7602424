// NotificationBundleIterator: a position in one notification bundle that reads and discards.
#pragma once

#include <set>

#include "Notification.h"
#include "SharedPtr.h"

/// The elements of a bundle: shared copies, ordered by the notifications' LessThan.
using NotificationSet = std::set<SharedPtr<Notification>>;

/// A position in a bundle's set; it refers to the set and does not own it.
class NotificationBundleIterator final {
 public:
  /// At the first element of `notifications`.
  explicit NotificationBundleIterator(NotificationSet& notifications);
  NotificationBundleIterator(NotificationBundleIterator const& other) = default;
  NotificationBundleIterator& operator=(NotificationBundleIterator const& other) = default;

  /// True while the position is not the end.
  bool MoreNotifications() const;
  /// The notification at the position, then one further; raises ExceptionIteratorOutOfBounds at
  /// the end.
  Notification const& GetNext();
  /// Removes the element at the position from the bundle and moves to the end; raises
  /// ExceptionIteratorOutOfBounds at the end.
  void Discard();
  /// Diagnostic hook; does nothing.
  virtual void Dump() const;

 private:
  NotificationSet* m_pNotifications;
  NotificationSet::iterator m_position;
};
