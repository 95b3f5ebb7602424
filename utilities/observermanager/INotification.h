// INotification: the abstract base of everything delivered to an observer.
#pragma once

#include <cstdint>
#include <memory>

class ObserverRef;

/// A notification or a bundle of them; compared and ordered by the concrete classes.
class INotification {
 public:
  virtual ~INotification();

  virtual bool IsEqual(INotification const& other) const = 0;
  virtual bool LessThan(INotification const& other) const = 0;
  /// A new copy of this notification, owned by the caller.
  virtual std::unique_ptr<INotification> Clone() const = 0;
  /// Told before the notification reaches the observer behind `reference`.
  virtual void AboutToBeDeliveredTo(ObserverRef const& reference, unsigned int priority) const = 0;
  /// Diagnostic hook; does nothing.
  virtual void Dump(bool verbose, std::uint64_t categories) const;

  bool operator==(INotification const& other) const { return IsEqual(other); }
  bool operator<(INotification const& other) const { return LessThan(other); }
};
