// ObserverManager: registration, deferred unregistration, sending and clean-up.
#include "ObserverManager.h"

#include <exception>
#include <iterator>
#include <memory>

#include "NotificationBundle.h"

class ObserverManager::DeliveryDepthGuard {
 public:
  explicit DeliveryDepthGuard(ObserverManager& manager) : m_manager(manager) { ++m_manager.m_uiDeliveryDepth; }
  ~DeliveryDepthGuard() {
    if (--m_manager.m_uiDeliveryDepth != 0 || !m_manager.m_bCleanUpPending) return;
    m_manager.CleanUp();
    m_manager.m_bCleanUpPending = false;
  }
  DeliveryDepthGuard(DeliveryDepthGuard const&) = delete;
  DeliveryDepthGuard& operator=(DeliveryDepthGuard const&) = delete;

 private:
  ObserverManager& m_manager;
};

bool ObserverManager::Registration::operator<(Registration const& other) const {
  if (m_reference < other.m_reference) return true;
  if (other.m_reference < m_reference) return false;
  return !m_bRemoved && other.m_bRemoved;
}

std::size_t ObserverManager::SubjectHash::operator()(IObserverSubject const& subject) const {
  return static_cast<std::size_t>(subject.GetHashValue());
}

bool ObserverManager::SubjectEquivalent::operator()(IObserverSubject const& left,
                                                    IObserverSubject const& right) const {
  return !left.LessThan(right) && !right.LessThan(left);
}

ObserverManager::ObserverManager(CXString const& name, bool lookUpEquivalentSubject)
    : m_name(name), m_bLookUpEquivalentSubject(lookUpEquivalentSubject) {}

ObserverManager::~ObserverManager() = default;

void ObserverManager::ProcessNotification(INotification const& notification, unsigned int) {
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    NotificationBundleIterator iterator = bundle->GetIterator();
    while (iterator.MoreNotifications()) {
      Notification const& single = iterator.GetNext();
      SendNotification(single, single.GetObserverSubject());
    }
    return;
  }
  if (auto const* single = dynamic_cast<Notification const*>(&notification))
    SendNotification(*single, single->GetObserverSubject());
}

SharedPtr<ObserverManager::RegistrationSet>* ObserverManager::FindRegistrations(IObserverSubject const& subject) {
  if (subject.HasWildcards()) {
    auto found = m_wildcardRegistrations.find(subject);
    return found == m_wildcardRegistrations.end() ? nullptr : &found->second;
  }
  auto found = m_exactRegistrations.find(subject);
  return found == m_exactRegistrations.end() ? nullptr : &found->second;
}

void ObserverManager::EraseEntry(IObserverSubject const& subject) {
  if (subject.HasWildcards()) {
    auto found = m_wildcardRegistrations.find(subject);
    if (found != m_wildcardRegistrations.end()) m_wildcardRegistrations.erase(found);
    return;
  }
  auto found = m_exactRegistrations.find(subject);
  if (found != m_exactRegistrations.end()) m_exactRegistrations.erase(found);
}

void ObserverManager::RegisterObserver(SharedPtr<ObserverRef>& reference, IObserverSubject const& subject) {
  SharedPtr<RegistrationSet>* registrations = FindRegistrations(subject);
  if (!registrations) {
    SubjectPtr copy(subject.Clone().release());
    SharedPtr<RegistrationSet> fresh(new RegistrationSet());
    registrations = subject.HasWildcards() ? &m_wildcardRegistrations.emplace(copy, fresh).first->second
                                           : &m_exactRegistrations.emplace(copy, fresh).first->second;
  }
  registrations->Get()->insert(Registration{reference, false});
}

void ObserverManager::UnregisterObserver(SharedPtr<ObserverRef>& reference, IObserverSubject const& subject) {
  SharedPtr<RegistrationSet>* registrations = FindRegistrations(subject);
  if (!registrations) return;
  RegistrationSet& set = *registrations->Get();
  auto found = set.find(Registration{reference, false});
  if (found == set.end()) return;
  if (m_uiDeliveryDepth != 0) {
    found->m_bRemoved = true;
    m_bCleanUpPending = true;
    return;
  }
  set.erase(found);
  if (set.empty()) EraseEntry(subject);
}

std::vector<ObserverManager::MatchedEntry> ObserverManager::FindMatchingEntries(IObserverSubject const& subject) const {
  std::vector<MatchedEntry> entries;
  if (m_bLookUpEquivalentSubject) {
    auto found = m_exactRegistrations.find(subject);
    if (found != m_exactRegistrations.end()) entries.push_back({found->first, found->second});
  } else {
    for (auto const& [registered, registrations] : m_exactRegistrations) {
      if (subject.IsEqual(*registered.Get())) entries.push_back({registered, registrations});
    }
  }
  for (auto const& [registered, registrations] : m_wildcardRegistrations) {
    if (subject.IsEqualWithWildcardsOnlyOnRight(*registered.Get())) entries.push_back({registered, registrations});
  }
  return entries;
}

void ObserverManager::SendNotification(Notification const& notification, IObserverSubject const& subject) {
  DeliveryDepthGuard depth(*this);
  // The entries are picked first: observers may register new subjects while they are served.
  for (MatchedEntry const& entry : FindMatchingEntries(subject)) SendNotificationHelper(notification, subject, entry);
}

void ObserverManager::SendNotificationHelper(Notification const& notification, IObserverSubject const& sent,
                                             MatchedEntry const& entry) {
  sent.Dump(false, 0);
  entry.m_subject->Dump(false, 0);
  std::unique_ptr<INotification> clone = notification.Clone();
  auto* copy = dynamic_cast<Notification*>(clone.get());
  if (!copy) return;
  copy->ProcessMatchingRegisteredObserverSubject(*entry.m_subject.Get());
  RegistrationSet& set = *entry.m_registrations.Get();
  // Pairs are only erased at depth 0, so the position stays valid while observers run.
  for (auto position = set.begin(); position != set.end(); ++position) {
    if (position->m_bRemoved) continue;
    SharedPtr<ObserverRef> reference = position->m_reference;
    try {
      DeliverNotification(reference, *copy);
    } catch (std::exception const&) {
      throw;
    } catch (...) {
      UnregisterObserver(reference, *entry.m_subject.Get());
    }
  }
}

bool ObserverManager::HasObservers() const {
  return !m_exactRegistrations.empty() || !m_wildcardRegistrations.empty();
}

void ObserverManager::DeliverNotification(SharedPtr<ObserverRef>& reference, Notification const& notification) {
  reference->ProcessNotification(notification, 0);
}

void ObserverManager::AssertUseByOnlyOneThread() const {}

namespace {

template <class Table>
void CleanUpTable(Table& table) {
  for (auto entry = table.begin(); entry != table.end();) {
    auto& set = *entry->second.Get();
    for (auto position = set.begin(); position != set.end();) {
      bool gone = position->m_bRemoved || !position->m_reference->DoesObserverExist();
      position = gone ? set.erase(position) : std::next(position);
    }
    entry = set.empty() ? table.erase(entry) : std::next(entry);
  }
}

}  // namespace

void ObserverManager::CleanUp() {
  CleanUpTable(m_exactRegistrations);
  CleanUpTable(m_wildcardRegistrations);
}
