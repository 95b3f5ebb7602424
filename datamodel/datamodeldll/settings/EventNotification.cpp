// EventNotification: comparisons and copies of event notifications.
#include "EventNotification.h"

EventNotification::EventNotification(EventId event, void* param) : m_subject(event), m_pParam(param) {}

EventNotification::EventNotification(EventId event) : m_subject(event), m_pParam(nullptr) {}

EventNotification& EventNotification::operator=(EventNotification const& other) {
  m_subject = other.m_subject;
  return *this;
}

EventNotification::~EventNotification() = default;

bool EventNotification::IsEqual(INotification const& other) const {
  auto const* right = dynamic_cast<EventNotification const*>(&other);
  return right && m_subject.IsEqual(right->m_subject);
}

bool EventNotification::LessThan(INotification const& other) const {
  if (IsEqual(other)) return false;
  auto const* right = dynamic_cast<EventNotification const*>(&other);
  if (!right) return static_cast<void const*>(this) < static_cast<void const*>(&other);
  return m_subject.LessThan(right->m_subject);
}

std::unique_ptr<INotification> EventNotification::Clone() const { return std::make_unique<EventNotification>(*this); }

bool EventNotification::IsEqualWithWildcards(INotification const& other) const {
  auto const* right = dynamic_cast<EventNotification const*>(&other);
  return right && m_subject.IsEqualWithWildcards(right->m_subject);
}

bool EventNotification::IsEqualWithWildcardsOnlyOnRight(INotification const& other) const {
  auto const* right = dynamic_cast<EventNotification const*>(&other);
  return right && m_subject.IsEqualWithWildcardsOnlyOnRight(right->m_subject);
}
