// ObserverManager: registration, deferred unregistration, sending and clean-up.
#include "ObserverManager.h"

#include <algorithm>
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

void ObserverManager::KeyFilter::Add(std::uint64_t key) {
  if (m_bits.empty()) m_bits.assign(kSlots / 64, 0);
  m_bits[Slot(key) / 64] |= std::uint64_t{1} << (Slot(key) % 64);
}

void ObserverManager::KeyFilter::Clear() {
  std::fill(m_bits.begin(), m_bits.end(), 0);
  m_uiRemovals = 0;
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
  // A subject whose hash value was never added has no entry: its registration skips the look-up.
  if (!m_exactFilter.MayHold(subject.GetHashValue())) return nullptr;
  auto found = m_exactRegistrations.find(subject);
  return found == m_exactRegistrations.end() ? nullptr : &found->second;
}

void ObserverManager::EraseEntry(IObserverSubject const& subject) {
  if (subject.HasWildcards()) {
    auto found = m_wildcardRegistrations.find(subject);
    if (found != m_wildcardRegistrations.end()) EraseWildcardEntry(found);
    return;
  }
  auto found = m_exactRegistrations.find(subject);
  if (found != m_exactRegistrations.end()) EraseExactEntry(found);
}

ObserverManager::ExactTable::const_iterator ObserverManager::FindExactEntry(IObserverSubject const& subject) const {
  if (!m_exactFilter.MayHold(subject.GetHashValue())) return m_exactRegistrations.end();
  return m_exactRegistrations.find(subject);
}

ObserverManager::ExactTable::iterator ObserverManager::EraseExactEntry(ExactTable::iterator entry) {
  auto next = m_exactRegistrations.erase(entry);
  if (m_exactFilter.CountRemoval(m_exactRegistrations.size())) {
    m_exactFilter.Clear();
    for (auto const& [subject, registrations] : m_exactRegistrations) m_exactFilter.Add(subject->GetHashValue());
  }
  return next;
}

void ObserverManager::IndexWildcardEntry(WildcardMap::iterator entry) {
  std::uint64_t key = 0;
  if (entry->first->GetWildcardIndexKey(key)) {
    m_wildcardIndex[key].push_back(entry);
    m_wildcardIndexFilter.Add(key);
  } else
    m_unindexedWildcards.push_back(entry);
}

ObserverManager::WildcardMap::iterator ObserverManager::EraseWildcardEntry(WildcardMap::iterator entry) {
  std::uint64_t key = 0;
  auto drop = [entry](std::vector<WildcardMap::iterator>& entries) {
    entries.erase(std::find(entries.begin(), entries.end(), entry));
  };
  if (entry->first->GetWildcardIndexKey(key)) {
    auto bucket = m_wildcardIndex.find(key);
    drop(bucket->second);
    if (bucket->second.empty()) {
      m_wildcardIndex.erase(bucket);
      if (m_wildcardIndexFilter.CountRemoval(m_wildcardIndex.size())) {
        m_wildcardIndexFilter.Clear();
        for (auto const& [indexKey, entries] : m_wildcardIndex) m_wildcardIndexFilter.Add(indexKey);
      }
    }
  } else {
    drop(m_unindexedWildcards);
  }
  return m_wildcardRegistrations.erase(entry);
}

void ObserverManager::RegisterObserver(SharedPtr<ObserverRef>& reference, IObserverSubject const& subject) {
  ++m_uiRegistrationGeneration;
  SharedPtr<RegistrationSet>* registrations = FindRegistrations(subject);
  if (!registrations) {
    SubjectPtr copy = subject.CloneShared();
    SharedPtr<RegistrationSet> fresh = SharedPtr<RegistrationSet>::Make();
    if (subject.HasWildcards()) {
      auto entry = m_wildcardRegistrations.emplace(copy, fresh).first;
      IndexWildcardEntry(entry);
      registrations = &entry->second;
    } else {
      registrations = &m_exactRegistrations.emplace(copy, fresh).first->second;
      m_exactFilter.Add(subject.GetHashValue());
    }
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
    auto found = FindExactEntry(subject);
    if (found != m_exactRegistrations.end()) entries.push_back({found->first, found->second});
  } else {
    for (auto const& [registered, registrations] : m_exactRegistrations) {
      if (subject.IsEqual(*registered.Get())) entries.push_back({registered, registrations});
    }
  }
  AppendMatchingWildcardEntries(subject, entries);
  return entries;
}

template <class Visit>
bool ObserverManager::VisitMatchingWildcardEntries(IObserverSubject const& subject, Visit visit) const {
  std::uint64_t key = 0;
  auto consider = [&](auto const& candidates) {
    for (WildcardMap::const_iterator candidate : candidates)
      if (subject.IsEqualWithWildcardsOnlyOnRight(*candidate->first.Get()) && !visit(candidate)) return false;
    return true;
  };
  if (!subject.GetWildcardIndexKey(key)) {
    for (auto entry = m_wildcardRegistrations.begin(); entry != m_wildcardRegistrations.end(); ++entry)
      if (subject.IsEqualWithWildcardsOnlyOnRight(*entry->first.Get()) && !visit(entry)) return false;
    return true;
  }
  // Only the entries of the subject's key and those without a key can match.
  if (!consider(m_unindexedWildcards)) return false;
  if (!m_wildcardIndexFilter.MayHold(key)) return true;
  if (auto bucket = m_wildcardIndex.find(key); bucket != m_wildcardIndex.end()) return consider(bucket->second);
  return true;
}

void ObserverManager::AppendMatchingWildcardEntries(IObserverSubject const& subject,
                                                    std::vector<MatchedEntry>& entries) const {
  std::vector<WildcardMap::const_iterator> matched;
  VisitMatchingWildcardEntries(subject, [&matched](WildcardMap::const_iterator entry) {
    matched.push_back(entry);
    return true;
  });
  // The matches are served in the order of the whole table, the order a full walk gives.
  if (matched.size() > 1) {
    std::sort(matched.begin(), matched.end(), [](WildcardMap::const_iterator left, WildcardMap::const_iterator right) {
      return left->first->LessThan(*right->first.Get());
    });
  }
  for (WildcardMap::const_iterator entry : matched) entries.push_back({entry->first, entry->second});
}

bool ObserverManager::HasMatchingEntries(IObserverSubject const& subject) const {
  if (m_bLookUpEquivalentSubject) {
    if (FindExactEntry(subject) != m_exactRegistrations.end()) return true;
  } else {
    for (auto const& [registered, registrations] : m_exactRegistrations)
      if (subject.IsEqual(*registered.Get())) return true;
  }
  if (m_wildcardRegistrations.empty()) return false;
  return !VisitMatchingWildcardEntries(subject, [](WildcardMap::const_iterator) { return false; });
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

// Drops the removed pairs and those of observers that are gone; `erase` removes an entry left
// empty and answers the next one.
template <class Table, class Erase>
void CleanUpTable(Table& table, Erase erase) {
  for (auto entry = table.begin(); entry != table.end();) {
    auto& set = *entry->second.Get();
    for (auto position = set.begin(); position != set.end();) {
      bool gone = position->m_bRemoved || !position->m_reference->DoesObserverExist();
      position = gone ? set.erase(position) : std::next(position);
    }
    entry = set.empty() ? erase(entry) : std::next(entry);
  }
}

}  // namespace

void ObserverManager::CleanUp() {
  CleanUpTable(m_exactRegistrations, [this](ExactTable::iterator entry) { return EraseExactEntry(entry); });
  CleanUpTable(m_wildcardRegistrations, [this](WildcardMap::iterator entry) { return EraseWildcardEntry(entry); });
}
