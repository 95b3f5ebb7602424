// EventWithFeatureNotification: comparisons that take the feature path into account.
#include "EventWithFeatureNotification.h"

// Adds a feature path to event comparison, so the same event for two different features counts as
// two notifications. IsEqual and LessThan let the EventNotification part decide first and look at
// m_feature only when that part leaves the result open. Clone goes through the defaulted copy
// constructor, so the clone has its own m_feature.
EventWithFeatureNotification::EventWithFeatureNotification(EventId event, FeatureIdWithContext const& feature,
                                                           void* param)
    : EventNotification(event, param), m_feature(feature) {}

EventWithFeatureNotification::~EventWithFeatureNotification() = default;

bool EventWithFeatureNotification::IsEqual(INotification const& other) const {
  if (!EventNotification::IsEqual(other)) return false;
  auto const* right = dynamic_cast<EventWithFeatureNotification const*>(&other);
  return right && m_feature.IsEqual(right->m_feature);
}

bool EventWithFeatureNotification::LessThan(INotification const& other) const {
  if (IsEqual(other)) return false;
  if (EventNotification::LessThan(other)) return true;
  // The event parts are not ordered either way only when they are the same event.
  auto const* event = dynamic_cast<EventNotification const*>(&other);
  // The qualified call compares only the event parts, in reverse. A virtual call could dispatch
  // back to this override and recurse.
  if (event && event->EventNotification::LessThan(*this)) return false;
  auto const* right = dynamic_cast<EventWithFeatureNotification const*>(&other);
  if (!right) return static_cast<void const*>(this) < static_cast<void const*>(&other);
  return m_feature.LessThan(right->m_feature);
}

std::unique_ptr<INotification> EventWithFeatureNotification::Clone() const {
  return std::make_unique<EventWithFeatureNotification>(*this);
}
