// EventObserverSubject: the subject of an event registration or notification: one event
// number, or the wildcard 21001.
#pragma once

#include <cstdint>
#include <memory>

#include "EventId.h"
#include "IObserverSubject.h"

/// Hashed by the event number; a wildcard exactly for 21001.
class EventObserverSubject : public IObserverSubject {
 public:
  explicit EventObserverSubject(EventId event);
  EventObserverSubject(EventObserverSubject const& other) = default;
  EventObserverSubject& operator=(EventObserverSubject const& other);
  ~EventObserverSubject() override;

  std::uint64_t GetHashValue() const override { return m_event.GetValueForChecksum(); }
  bool IsEqual(IObserverSubject const& other) const override;
  bool IsEqualWithWildcards(IObserverSubject const& other) const override;
  bool IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const override;
  /// By number against another event subject, else by address.
  bool LessThan(IObserverSubject const& other) const override;
  std::unique_ptr<IObserverSubject> Clone() const override;
  CXString GetDumpDisplayString(bool) const override { return m_event.GetDumpDisplayString(); }
  void Dump(bool, std::uint64_t) const override {}
  void ObserverDump(bool) const override {}
  int GetEnum() const override { return static_cast<int>(m_event.GetEventEnum()); }

  EventId GetEventId() const { return m_event; }
  bool HasParent() const { return m_event.HasParent(); }
  EventObserverSubject GetParent() const { return EventObserverSubject(m_event.GetParent()); }
  bool operator==(EventObserverSubject const& other) const { return IsEqual(other); }
  bool operator<(EventObserverSubject const& other) const { return LessThan(other); }

 private:
  /// The other subject as an event subject, or null.
  static EventObserverSubject const* AsEvent(IObserverSubject const& other);

  EventId m_event;
};
