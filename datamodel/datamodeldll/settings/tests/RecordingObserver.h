// A test observer that records what it receives, in order, and may react through a callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EventNotification.h"
#include "FeatureChangeNotification.h"
#include "IObserver.h"
#include "NotificationBundle.h"

/// One delivery: the observer's name and, per notification, what it was about.
struct Delivery {
  std::string observer;
  unsigned int priority;
  std::vector<FeatureChangeNotification> changes;
  std::vector<LONG> events;
};

class RecordingObserver : public IObserver {
 public:
  RecordingObserver(std::string name, std::vector<Delivery>& log) : m_name(std::move(name)), m_log(log) {}

  void ProcessNotification(INotification const& notification, unsigned int priority) override {
    Delivery delivery{m_name, priority, {}, {}};
    auto take = [&delivery](INotification const& single) {
      if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&single)) delivery.changes.push_back(*change);
      if (auto const* event = dynamic_cast<EventNotification const*>(&single)) delivery.events.push_back(event->GetEventId().GetEventEnum());
    };
    if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
      NotificationBundleIterator iterator = bundle->GetIterator();
      while (iterator.MoreNotifications()) take(iterator.GetNext());
    } else {
      take(notification);
    }
    m_log.push_back(delivery);
    ++m_calls;
    if (m_react) m_react(m_calls);
  }

  /// Called after each delivery with the number of deliveries so far.
  std::function<void(int)> m_react;
  int m_calls = 0;

 private:
  std::string m_name;
  std::vector<Delivery>& m_log;
};
