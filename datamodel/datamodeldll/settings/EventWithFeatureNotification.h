// EventWithFeatureNotification: an event that also names a feature in its context.
#pragma once

#include <memory>

#include "EventNotification.h"
#include "FeatureIdWithContext.h"

/// An event with a feature path.
class EventWithFeatureNotification : public EventNotification {
 public:
  EventWithFeatureNotification(EventId event, FeatureIdWithContext const& feature, void* param);
  EventWithFeatureNotification(EventWithFeatureNotification const& other) = default;
  ~EventWithFeatureNotification() override;

  /// The same event, and the other names the same feature path.
  bool IsEqual(INotification const& other) const override;
  bool LessThan(INotification const& other) const override;
  std::unique_ptr<INotification> Clone() const override;

  FeatureIdWithContext const& GetFeatureIdWithContext() const { return m_feature; }
  DataModelIds::tagFeatureEnum GetFeatureEnum() const { return m_feature.GetFeatureId().GetFeatureEnum(); }

 private:
  FeatureIdWithContext m_feature;
};
