// ObserverManager: the registry of observers per subject, exact and with wildcards, that sends
// each notification at once to the observers of matching subjects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "CXString.h"
#include "IObserver.h"
#include "IObserverSubject.h"
#include "Notification.h"
#include "ObserverRef.h"
#include "SharedPtr.h"

/// Keeps observers registered per subject and delivers notifications to them in ascending
/// priority, then observer id. Itself an observer: it relays what it receives. One thread at a time.
class ObserverManager : public IObserver {
 public:
  /// `lookUpEquivalentSubject` set: a send serves the one exact entry equivalent to its subject;
  /// clear: it asks the sent subject's IsEqual of every exact entry.
  ObserverManager(CXString const& name, bool lookUpEquivalentSubject);
  ~ObserverManager() override;

  /// Relays a notification, or each notification of a bundle, under its own subject.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Registers `reference` under a copy of `subject`; a pair already present is kept once.
  void RegisterObserver(SharedPtr<ObserverRef>& reference, IObserverSubject const& subject);
  /// Removes the registration, at once or, during a delivery, when the outermost send returns.
  /// Nothing happens when it is not registered.
  void UnregisterObserver(SharedPtr<ObserverRef>& reference, IObserverSubject const& subject);
  /// Delivers `notification` to the observers of the exact and the wildcard entries matching
  /// `subject`. Exceptions of the standard family from an observer propagate; any other
  /// unregisters that observer from the entry being served.
  void SendNotification(Notification const& notification, IObserverSubject const& subject);
  /// True while any subject entry is registered.
  bool HasObservers() const;
  /// Whether a send of `subject` would serve any entry, exact or with wildcards (one whose
  /// registrations all await removal included); nothing is copied or delivered.
  bool HasMatchingEntries(IObserverSubject const& subject) const;
  /// Counts the registrations made so far: while it is unchanged, no subject has gained a
  /// matching entry, so an answer of HasMatchingEntries that was false still holds.
  std::uint64_t GetRegistrationGeneration() const { return m_uiRegistrationGeneration; }
  /// A quick negative answer of HasMatchingEntries for a subject not yet built: false when no
  /// entry can match a subject of hash value `hash` and wildcard index key `*key` (null: it
  /// gives none), given that `mayMatchUnindexed` answers false for each wildcard entry without
  /// a key that the subject cannot match. True says nothing. Only where the equivalent subject
  /// is looked up (`lookUpEquivalentSubject`); elsewhere always true.
  template <class MayMatch>
  bool MayHaveMatchingEntries(std::uint64_t hash, std::uint64_t const* key, MayMatch mayMatchUnindexed) const {
    if (!m_bLookUpEquivalentSubject || m_exactFilter.MayHold(hash)) return true;
    if (m_wildcardRegistrations.empty()) return false;
    if (!key || m_wildcardIndexFilter.MayHold(*key)) return true;
    for (WildcardMap::iterator entry : m_unindexedWildcards)
      if (mayMatchUnindexed(*entry->first.Get())) return true;
    return false;
  }

 protected:
  /// Hands the notification to the observer behind `reference`.
  virtual void DeliverNotification(SharedPtr<ObserverRef>& reference, Notification const& notification);
  /// Performs no check.
  void AssertUseByOnlyOneThread() const;

 private:
  // One registration of an entry; the removed flag is set in place by a deferred unregistration.
  struct Registration {
    SharedPtr<ObserverRef> m_reference;
    mutable bool m_bRemoved;
    bool operator<(Registration const& other) const;
  };
  using RegistrationSet = std::set<Registration>;
  using SubjectPtr = SharedPtr<IObserverSubject>;

  struct SubjectHash {
    using is_transparent = void;
    std::size_t operator()(SubjectPtr const& subject) const { return (*this)(*subject.Get()); }
    std::size_t operator()(IObserverSubject const& subject) const;
  };
  struct SubjectEquivalent {
    using is_transparent = void;
    bool operator()(SubjectPtr const& left, SubjectPtr const& right) const { return (*this)(*left.Get(), *right.Get()); }
    bool operator()(SubjectPtr const& left, IObserverSubject const& right) const { return (*this)(*left.Get(), right); }
    bool operator()(IObserverSubject const& left, SubjectPtr const& right) const { return (*this)(left, *right.Get()); }
    bool operator()(IObserverSubject const& left, IObserverSubject const& right) const;
  };
  struct SubjectLess {
    using is_transparent = void;
    bool operator()(SubjectPtr const& left, SubjectPtr const& right) const { return left->LessThan(*right.Get()); }
    bool operator()(SubjectPtr const& left, IObserverSubject const& right) const { return left->LessThan(right); }
    bool operator()(IObserverSubject const& left, SubjectPtr const& right) const { return left.LessThan(*right.Get()); }
  };
  using ExactTable = std::unordered_map<SubjectPtr, SharedPtr<RegistrationSet>, SubjectHash, SubjectEquivalent>;
  using WildcardMap = std::map<SubjectPtr, SharedPtr<RegistrationSet>, SubjectLess>;
  // The wildcard entries by the key their subject gives; those that give none are compared
  // with every send.
  using WildcardIndex = std::unordered_map<std::uint64_t, std::vector<WildcardMap::iterator>>;

  // An entry picked for one send, held so that registrations made meanwhile cannot move it.
  struct MatchedEntry {
    SubjectPtr m_subject;
    SharedPtr<RegistrationSet> m_registrations;
  };

  // Lowers the delivery depth on every exit of a send and cleans up after the outermost one.
  class DeliveryDepthGuard;

  // A quick negative test of a table's keys (the subjects' hash values, the wildcard index
  // keys): a bit per slot, set for every key added. A key removed leaves its bit set, which
  // only costs a look-up, until the bits are rebuilt after as many removals as keys remain.
  class KeyFilter {
   public:
    void Add(std::uint64_t key);
    bool MayHold(std::uint64_t key) const {
      return !m_bits.empty() && (m_bits[Slot(key) / 64] >> (Slot(key) % 64) & 1u) != 0;
    }
    /// Counts a removal; true when the bits are to be rebuilt from the `remaining` keys.
    bool CountRemoval(std::size_t remaining) { return ++m_uiRemovals > remaining; }
    void Clear();

   private:
    static constexpr std::size_t kSlots = 4096;
    static std::size_t Slot(std::uint64_t key) {
      return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 52);  // the top 12 bits
    }
    std::vector<std::uint64_t> m_bits;  // kSlots bits once a key was added
    std::size_t m_uiRemovals = 0;
  };

  ObserverManager(ObserverManager const&) = delete;
  ObserverManager& operator=(ObserverManager const&) = delete;

  std::vector<MatchedEntry> FindMatchingEntries(IObserverSubject const& subject) const;
  void SendNotificationHelper(Notification const& notification, IObserverSubject const& sent,
                              MatchedEntry const& entry);
  SharedPtr<RegistrationSet>* FindRegistrations(IObserverSubject const& subject);
  /// The exact entry equivalent to `subject`, past the filter of their hash values.
  ExactTable::const_iterator FindExactEntry(IObserverSubject const& subject) const;
  void EraseEntry(IObserverSubject const& subject);
  ExactTable::iterator EraseExactEntry(ExactTable::iterator entry);
  void IndexWildcardEntry(WildcardMap::iterator entry);
  WildcardMap::iterator EraseWildcardEntry(WildcardMap::iterator entry);
  void AppendMatchingWildcardEntries(IObserverSubject const& subject, std::vector<MatchedEntry>& entries) const;
  /// Calls `visit` with each wildcard entry that `subject` matches, in no set order, until it
  /// answers false; false when it stopped the walk.
  template <class Visit>
  bool VisitMatchingWildcardEntries(IObserverSubject const& subject, Visit visit) const;
  void CleanUp();

  CXString m_name;  // for diagnostics
  bool m_bLookUpEquivalentSubject;
  ExactTable m_exactRegistrations;
  WildcardMap m_wildcardRegistrations;
  KeyFilter m_exactFilter;  // the hash values of the exact entries' subjects
  WildcardIndex m_wildcardIndex;
  KeyFilter m_wildcardIndexFilter;  // the keys of the wildcard index
  std::vector<WildcardMap::iterator> m_unindexedWildcards;
  std::uint32_t m_uiDeliveryDepth = 0;
  std::uint64_t m_uiRegistrationGeneration = 0;
  bool m_bCleanUpPending = false;
};
