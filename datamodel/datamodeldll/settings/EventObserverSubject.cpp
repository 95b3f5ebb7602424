// EventObserverSubject: comparisons of event subjects.
#include "EventObserverSubject.h"

EventObserverSubject::EventObserverSubject(EventId event)
    : IObserverSubject(IOSET_EVENT, event.IsWildcard()), m_event(event) {}

EventObserverSubject& EventObserverSubject::operator=(EventObserverSubject const& other) {
  IObserverSubject::operator=(other);
  m_event = other.m_event;
  return *this;
}

EventObserverSubject::~EventObserverSubject() = default;

EventObserverSubject const* EventObserverSubject::AsEvent(IObserverSubject const& other) {
  if (other.GetIObserverSubjectType() != IOSET_EVENT) return nullptr;
  return static_cast<EventObserverSubject const*>(&other);
}

bool EventObserverSubject::IsEqual(IObserverSubject const& other) const {
  EventObserverSubject const* right = AsEvent(other);
  return right && m_event == right->m_event;
}

bool EventObserverSubject::IsEqualWithWildcards(IObserverSubject const& other) const {
  EventObserverSubject const* right = AsEvent(other);
  return right && m_event.IsEqualWithWildcards(right->m_event);
}

bool EventObserverSubject::IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const {
  EventObserverSubject const* right = AsEvent(other);
  return right && m_event.IsEqualWithWildcardsOnlyOnRight(right->m_event);
}

bool EventObserverSubject::LessThan(IObserverSubject const& other) const {
  EventObserverSubject const* right = AsEvent(other);
  if (!right) return static_cast<void const*>(this) < static_cast<void const*>(&other);
  return m_event < right->m_event;
}

std::unique_ptr<IObserverSubject> EventObserverSubject::Clone() const {
  return std::make_unique<EventObserverSubject>(*this);
}
