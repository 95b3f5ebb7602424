// Notification: the abstract base of single notifications, each about one subject.
#pragma once

#include <cstdint>
#include <memory>

#include "INotification.h"

class IObserverSubject;
class ObserverRef;

/// One notification about one subject; concrete classes compare, order and clone it.
class Notification : public INotification {
 public:
  bool IsEqual(INotification const& other) const override = 0;
  bool LessThan(INotification const& other) const override = 0;
  /// A copy of the concrete notification; it must itself be a Notification.
  std::unique_ptr<INotification> Clone() const override = 0;
  void AboutToBeDeliveredTo(ObserverRef const& reference, unsigned int priority) const override = 0;
  void Dump(bool verbose, std::uint64_t categories) const override = 0;

  /// The subject the notification is about.
  virtual IObserverSubject const& GetObserverSubject() const = 0;
  /// Told, on the copy about to be delivered, which registered subject it matched.
  virtual void ProcessMatchingRegisteredObserverSubject(IObserverSubject const& registered) = 0;
  virtual bool IsEqualWithWildcards(INotification const& other) const = 0;
  virtual bool IsEqualWithWildcardsOnlyOnRight(INotification const& other) const = 0;
};
