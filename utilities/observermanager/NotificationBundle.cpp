// NotificationBundle: adding, comparing and ordering bundles of notifications.
#include "NotificationBundle.h"

NotificationBundle::~NotificationBundle() = default;

bool NotificationBundle::IsEqual(INotification const& other) const {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&other);
  if (!bundle || bundle->m_notifications.size() != m_notifications.size()) return false;
  auto theirs = bundle->m_notifications.begin();
  for (auto const& mine : m_notifications) {
    if (!mine->IsEqual(*theirs->Get())) return false;
    ++theirs;
  }
  return true;
}

bool NotificationBundle::LessThan(INotification const& other) const {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&other);
  if (!bundle) return m_notifications.empty() || (*m_notifications.begin())->LessThan(other);
  auto mine = m_notifications.begin();
  auto theirs = bundle->m_notifications.begin();
  for (; mine != m_notifications.end() && theirs != bundle->m_notifications.end(); ++mine, ++theirs) {
    if ((*mine)->LessThan(*theirs->Get())) return true;
  }
  return mine == m_notifications.end() && theirs != bundle->m_notifications.end();
}

std::unique_ptr<INotification> NotificationBundle::Clone() const { return std::make_unique<NotificationBundle>(*this); }

void NotificationBundle::AboutToBeDeliveredTo(ObserverRef const&, unsigned int) const {}

void NotificationBundle::Dump(bool, std::uint64_t) const {}

void NotificationBundle::AddNotification(Notification const& notification) {
  std::unique_ptr<INotification> copy = notification.Clone();
  if (!dynamic_cast<Notification*>(copy.get())) return;  // no single notification: cannot be kept
  SharedPtr<Notification> element(static_cast<Notification*>(copy.release()));
  m_notifications.insert(element);
}

NotificationBundleIterator NotificationBundle::GetIterator() const { return NotificationBundleIterator(m_notifications); }

std::uint32_t NotificationBundle::GetNumberOfNotifications() const {
  return static_cast<std::uint32_t>(m_notifications.size());
}
