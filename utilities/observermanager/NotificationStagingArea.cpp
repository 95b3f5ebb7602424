// NotificationStagingArea: staging, revoking, replacing and delivering waiting bundles.
#include "NotificationStagingArea.h"

#include <cstdint>
#include <exception>

namespace {

// The most deliveries in a row to one observer, and of equal bundles to it, after the first.
constexpr std::uint32_t kMaxRepeatsSameObserver = 20;
constexpr std::uint32_t kMaxRepeatsSameBundle = 11;

}  // namespace

NotificationStagingArea::NotificationStagingArea() = default;

NotificationStagingArea::~NotificationStagingArea() = default;

void NotificationStagingArea::AddNotification(SharedPtr<ObserverRef>& reference, Notification const& notification) {
  if (m_bReplacementInProgress && m_replacedObservers.find(reference) == m_replacedObservers.end()) return;
  auto found = m_waitingBundles.find(reference);
  if (found == m_waitingBundles.end())
    found = m_waitingBundles.emplace(reference, SharedPtr<NotificationBundle>(new NotificationBundle())).first;
  found->second->AddNotification(notification);
}

void NotificationStagingArea::BeginNotificationReplacement(Notification const& notification) {
  m_bReplacementInProgress = true;
  RevokeOrReplaceNotificationHelper(notification, true);
}

void NotificationStagingArea::EndNotificationReplacement() {
  m_replacedObservers.clear();
  m_bReplacementInProgress = false;
}

void NotificationStagingArea::RevokeNotification(Notification const& notification) {
  RevokeOrReplaceNotificationHelper(notification, false);
}

void NotificationStagingArea::RemoveObserver(SharedPtr<ObserverRef>& reference) { m_waitingBundles.erase(reference); }

void NotificationStagingArea::RevokeOrReplaceNotificationHelper(Notification const& notification, bool record) {
  for (auto& [reference, bundle] : m_waitingBundles) {
    bool discarded = false;
    NotificationBundleIterator iterator = bundle->GetIterator();
    while (iterator.MoreNotifications()) {
      NotificationBundleIterator current = iterator;
      if (iterator.GetNext().IsEqualWithWildcards(notification)) {
        current.Discard();
        discarded = true;
      }
    }
    if (discarded && record) m_replacedObservers.insert(reference);
  }
}

void NotificationStagingArea::NotifyObservers() {
  bool hasPrevious = false;
  SharedPtr<ObserverRef> previousReference;
  SharedPtr<NotificationBundle> previousBundle;
  std::uint32_t sameObserverCount = 0;
  std::uint32_t sameBundleCount = 0;
  while (!m_waitingBundles.empty()) {
    auto first = m_waitingBundles.begin();
    if (hasPrevious) {
      if (first->first == previousReference) {
        if (++sameObserverCount > kMaxRepeatsSameObserver) {
          Drop(first);
          continue;
        }
        if (first->second->IsEqual(*previousBundle.Get())) {
          if (++sameBundleCount > kMaxRepeatsSameBundle) {
            Drop(first);
            continue;
          }
        } else {
          sameBundleCount = 0;
        }
      } else {
        sameObserverCount = 0;
      }
    }
    // An outer call is delivering: what does not sort before its entry is left to it.
    if (!m_inDelivery.empty() && !(first->first < m_inDelivery.begin()->first)) return;
    BundleMap::value_type entry = *first;
    m_waitingBundles.erase(first);
    DeliverOne(entry);
    hasPrevious = true;
    previousReference = entry.first;
    previousBundle = entry.second;
  }
}

void NotificationStagingArea::Drop(BundleMap::iterator entry) {
  ++m_dropped.bundles;
  m_dropped.priorities.insert(entry->first->GetObserverPriority());
  m_waitingBundles.erase(entry);
}

void NotificationStagingArea::DeliverOne(BundleMap::value_type entry) {
  auto [position, inserted] = m_inDelivery.insert(entry);
  // The entry leaves the in-delivery map on every exit, exceptions included, so that later
  // deliveries are not held back by a delivery that no longer runs.
  struct InDeliveryGuard {
    BundleMap& map;
    BundleMap::iterator position;
    bool inserted;
    ~InDeliveryGuard() {
      if (inserted) map.erase(position);
    }
  } guard{m_inDelivery, position, inserted};
  SharedPtr<ObserverRef> reference = entry.first;
  try {
    reference->ProcessNotification(*entry.second.Get(), 0);
  } catch (std::exception const&) {
    throw;
  } catch (...) {
    // The observer loses this bundle; the others are still served.
  }
}

void NotificationStagingArea::Dump(bool) const {}
