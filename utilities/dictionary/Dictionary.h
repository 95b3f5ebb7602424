// Dictionary: the container of the data model's dictionaries, a set of entries reachable through
// one or more indexes, the first of which owns the entries.
#pragma once

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

#include "CriticalResource.h"
#include "DictionaryExceptions.h"
#include "DictionaryIndex.h"
#include "UtcTime.h"
#include "tlmwin/kernel.h"

/// Entries of one type, added and re-indexed as a whole: an entry that any index refuses is
/// stored nowhere, and an entry that cannot take its new keys keeps its old ones. Entries never
/// move while the dictionary lives; they go with it. A dictionary belongs to the thread that built
/// it; the lock only brackets the in-place changes.
template <class Entry>
class Dictionary {
 public:
  using Index = DictionaryIndex<Entry>;
  /// Indexes to leave out of an operation, by identity; null for none.
  using SkipList = std::vector<Index*>;

  /// No index; records the creating thread and the time.
  Dictionary()
      : m_lock(static_cast<LPCWSTR>(DictionaryExceptions::TypeName(typeid(Dictionary<Entry>)))),
        m_threadIdAtCreation(GetCurrentThreadId()) {}

  /// Destroys every entry through the primary index, then every index.
  virtual ~Dictionary() {
    if (!m_indexes.empty()) m_indexes.front()->DestroyIndexedEntries();
    m_indexes.clear();
  }

  Dictionary(Dictionary const&) = delete;
  Dictionary& operator=(Dictionary const&) = delete;

  /// Diagnostics; writes nothing.
  virtual void Dump() const {
    if (!m_indexes.empty()) m_indexes.front()->Dump();
  }

  /// Adds an index, filled at once with every entry held. The first index added is the primary
  /// index. When filling fails the index is destroyed and the dictionary is as it was.
  Index& AddIndex(std::unique_ptr<Index> index) {
    if (!m_indexes.empty()) m_indexes.front()->AddIndexEntriesTo(*index);
    m_indexes.push_back(std::move(index));
    return *m_indexes.back();
  }

  /// AddIndex under the dictionary's lock.
  Index& AddIndexWithThreadProtection(std::unique_ptr<Index> index) {
    OwnedCriticalResource hold(m_lock, DictionaryExceptions::kDictionarySource, 213, false);
    return AddIndex(std::move(index));
  }

  /// Stores a new entry under every key of every index not in `skip`. With the primary index in
  /// `skip`, the entry the primary index holds under the same key is indexed instead and the new
  /// one is destroyed. Any key refused (ExceptionDuplicateDictionaryIndexEntry) leaves every index
  /// as it was, and the new entry is destroyed.
  Entry& AddEntry(std::unique_ptr<Entry> entry, SkipList const* skip = nullptr) {
    if (m_indexes.empty())
      DictionaryExceptions::ThrowNoPrimaryIndex(DictionaryExceptions::MemberName(
          u"Dictionary", {DictionaryExceptions::ArgumentOf<Entry>()}, u"AddEntry"));
    bool primarySkipped = Skips(skip, m_indexes.front().get());
    Entry* stored = primarySkipped ? m_indexes.front()->GetActualIndexEntry(*entry) : entry.get();
    if (!skip) {
      // Every index: no list of targets to build (the hot path of building a dictionary).
      for (auto const& index : m_indexes) index->CheckIndexEntryKeys(*stored, nullptr);
      IndexStoredEntry(*stored, m_indexes);
    } else {
      std::vector<Index*> targets = Targets(skip);
      for (Index* index : targets) index->CheckIndexEntryKeys(*stored, nullptr);
      IndexStoredEntry(*stored, targets);
    }
    if (!primarySkipped) entry.release();  // the primary index owns it now
    return *stored;
  }

  /// AddEntry under the dictionary's lock.
  Entry& AddEntryWithThreadProtection(std::unique_ptr<Entry> entry, SkipList const* skip = nullptr) {
    OwnedCriticalResource hold(m_lock, DictionaryExceptions::kDictionarySource, 355, false);
    return AddEntry(std::move(entry), skip);
  }

  /// Gives the stored entry that `current` names the content of `replacement`, and re-indexes it
  /// under its new keys in every index not in `skip`; answers the stored entry, at its old address.
  /// Raises ExceptionUnknownKeyRequest when `current` is not stored under its keys and
  /// ExceptionDuplicateDictionaryIndexEntry when a new key belongs to another entry; either way
  /// the entry and every index are as they were.
  Entry const& ReplaceEntryAndReIndex(Entry const& current, Entry& replacement, SkipList const* skip = nullptr) {
    OwnedCriticalResource hold(m_lock, DictionaryExceptions::kDictionarySource, 480, false);
    if (m_indexes.empty()) return current;
    Entry* stored = m_indexes.front()->GetActualIndexEntry(current);
    if (!stored) return current;
    std::vector<Index*> targets = Targets(skip);
    for (Index* index : targets) index->CheckIndexEntriesRemovable(current, stored);
    for (Index* index : targets) index->CheckIndexEntryKeys(replacement, stored);

    Entry previous(*stored);
    try {
      for (Index* index : targets) index->RemoveIndexEntries(current);
      *stored = replacement;
      IndexStoredEntry(*stored, targets);
    } catch (...) {
      Restore(*stored, previous, targets);
      throw;
    }
    return *stored;
  }

  /// Gives the stored entry that `current` names the content of `replacement`, which has the same
  /// keys, without touching an index; answers the stored entry. `skip` is not used.
  Entry const& ChangeNonKeyValuesInEntry(Entry const& current, Entry& replacement, SkipList const* skip = nullptr) {
    OwnedCriticalResource hold(m_lock, DictionaryExceptions::kDictionarySource, 398, false);
    if (m_indexes.empty()) return current;
    Entry* stored = m_indexes.front()->GetActualIndexEntry(current);
    if (!stored) return current;
    *stored = replacement;
    return *stored;
  }

  /// The thread that built the dictionary, and when.
  DWORD GetThreadIdAtCreation() const { return m_threadIdAtCreation; }
  UtcTime const& GetUtcTimeAtCreation() const { return m_utcTimeAtCreation; }

  /// The number of indexes (diagnostics and tests).
  std::size_t GetNumberOfIndexes() const { return m_indexes.size(); }

 private:
  static bool Skips(SkipList const* skip, Index const* index) {
    return skip && std::find(skip->begin(), skip->end(), index) != skip->end();
  }

  std::vector<Index*> Targets(SkipList const* skip) const {
    std::vector<Index*> targets;
    for (auto const& index : m_indexes)
      if (!Skips(skip, index.get())) targets.push_back(index.get());
    return targets;
  }

  static Index* AsIndex(Index* index) { return index; }
  static Index* AsIndex(std::unique_ptr<Index> const& index) { return index.get(); }

  // Adds every key of `stored` to each target; on any failure takes them out of all again.
  template <class Targets>
  static void IndexStoredEntry(Entry& stored, Targets const& targets) {
    try {
      for (auto const& target : targets) {
        bool more = true;
        for (unsigned int n = 0; more; ++n) AsIndex(target)->AddIndexEntry(&stored, n, more);
      }
    } catch (...) {
      for (auto const& target : targets) AsIndex(target)->ForgetIndexEntry(stored, &stored);
      throw;
    }
  }

  // Puts an entry whose re-indexing failed half-way back as it was, under its old keys.
  static void Restore(Entry& stored, Entry const& previous, std::vector<Index*> const& targets) noexcept {
    try {
      for (Index* index : targets) index->ForgetIndexEntry(stored, &stored);
      stored = previous;
      for (Index* index : targets) index->ForgetIndexEntry(stored, &stored);
      IndexStoredEntry(stored, targets);
    } catch (...) {
      // Out of memory while restoring: the entry stays stored and owned by the dictionary.
    }
  }

  std::vector<std::unique_ptr<Index>> m_indexes;
  CriticalResource m_lock;
  UtcTime m_utcTimeAtCreation;
  DWORD m_threadIdAtCreation;
};
