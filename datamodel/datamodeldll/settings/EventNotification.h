// EventNotification: an event of the data model with an untyped parameter whose meaning
// belongs to the event.
#pragma once

#include <cstdint>
#include <memory>

#include "EventObserverSubject.h"
#include "Notification.h"

/// The parameter is neither owned nor copied.
class EventNotification : public Notification {
 public:
  EventNotification(EventId event, void* param);
  explicit EventNotification(EventId event);
  EventNotification(EventNotification const& other) = default;
  /// Copies only the event; the parameter stays.
  EventNotification& operator=(EventNotification const& other);
  ~EventNotification() override;

  /// The same event; parameters are not compared.
  bool IsEqual(INotification const& other) const override;
  bool LessThan(INotification const& other) const override;
  std::unique_ptr<INotification> Clone() const override;
  void AboutToBeDeliveredTo(ObserverRef const&, unsigned int) const override {}
  void Dump(bool, std::uint64_t) const override {}
  IObserverSubject const& GetObserverSubject() const override { return m_subject; }
  void ProcessMatchingRegisteredObserverSubject(IObserverSubject const&) override {}
  bool IsEqualWithWildcards(INotification const& other) const override;
  bool IsEqualWithWildcardsOnlyOnRight(INotification const& other) const override;

  EventId GetEventId() const { return m_subject.GetEventId(); }
  void* GetParam() const { return m_pParam; }
  bool operator<(EventNotification const& other) const { return LessThan(other); }

 private:
  EventObserverSubject m_subject;
  void* m_pParam;
};
