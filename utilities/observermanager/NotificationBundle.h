// NotificationBundle: several notifications delivered to one observer in one call, kept in the
// notifications' own order without equivalents.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "INotification.h"
#include "Notification.h"
#include "NotificationBundleIterator.h"
#include "SharedPtr.h"

/// An ordered set of private copies of notifications; copies of a bundle share the notifications.
class NotificationBundle : public INotification {
 public:
  NotificationBundle() = default;
  NotificationBundle(NotificationBundle const& other) = default;
  NotificationBundle& operator=(NotificationBundle const& other) = default;
  ~NotificationBundle() override;

  /// True when `other` is a bundle with the same number of elements, each equal to the one at
  /// the same position.
  bool IsEqual(INotification const& other) const override;
  /// Element-wise order against another bundle (a shorter equal run comes first); against a
  /// single notification, by the first element (an empty bundle comes first).
  bool LessThan(INotification const& other) const override;
  /// A bundle sharing this bundle's notifications.
  std::unique_ptr<INotification> Clone() const override;
  /// Does nothing.
  void AboutToBeDeliveredTo(ObserverRef const& reference, unsigned int priority) const override;
  /// Diagnostic hook; does nothing.
  void Dump(bool verbose, std::uint64_t categories) const override;

  /// Adds a copy of `notification` unless an equivalent one is already held.
  void AddNotification(Notification const& notification);
  /// An iterator at the first element; it may discard elements of this bundle.
  NotificationBundleIterator GetIterator() const;
  std::uint32_t GetNumberOfNotifications() const;

  bool operator==(NotificationBundle const& other) const { return IsEqual(other); }
  bool operator<(NotificationBundle const& other) const { return LessThan(other); }

 private:
  // The iterators handed out by the const GetIterator may discard: the set is theirs to change.
  mutable NotificationSet m_notifications;
};
