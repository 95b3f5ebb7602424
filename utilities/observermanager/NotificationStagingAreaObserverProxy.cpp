// NotificationStagingAreaObserverProxy: staging on behalf of a target reference.
#include "NotificationStagingAreaObserverProxy.h"

#include "Notification.h"
#include "NotificationBundle.h"

NotificationStagingAreaObserverProxy::NotificationStagingAreaObserverProxy(SharedPtr<ObserverRef>& target,
                                                                           NotificationStagingArea& stagingArea)
    : m_target(target), m_stagingArea(stagingArea) {}

NotificationStagingAreaObserverProxy::~NotificationStagingAreaObserverProxy() = default;

std::uint32_t NotificationStagingAreaObserverProxy::GetObserverId() const { return m_target->GetObserverId(); }

void NotificationStagingAreaObserverProxy::ProcessNotification(INotification const& notification, unsigned int) {
  if (auto const* single = dynamic_cast<Notification const*>(&notification)) {
    m_stagingArea.AddNotification(m_target, *single);
    return;
  }
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  NotificationBundleIterator iterator = bundle->GetIterator();
  while (iterator.MoreNotifications()) m_stagingArea.AddNotification(m_target, iterator.GetNext());
}

CXString NotificationStagingAreaObserverProxy::GetObserverClassNameHeirarchy() {
  return IObserver::GetObserverClassNameHeirarchy() + u" -> " + m_target->GetDumpDisplayString(false);
}

void NotificationStagingAreaObserverProxy::Dump(bool) const {}
