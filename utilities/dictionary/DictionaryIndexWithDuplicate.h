// DictionaryIndexWithDuplicate: a dictionary index in which a key may lead to several entries.
#pragma once

#include <unordered_map>
#include <vector>

#include "CXString.h"
#include "DictionaryExceptions.h"
#include "DictionaryIndex.h"
#include "DictionaryKeyTraits.h"

/// A hash multimap from Key to entries. It never owns entries and never refuses a key, so it is
/// never a dictionary's primary index: AddIndexEntriesTo and DestroyIndexedEntries do nothing.
template <class Key, class Entry, class KeyTraits = DictionaryScalarKeyTraits<Key>>
class DictionaryIndexWithDuplicate : public DictionaryIndex<Entry> {
 public:
  ~DictionaryIndexWithDuplicate() override = default;

  /// Whether at least one entry has `key`.
  bool AnyExist(Key const& key) const { return m_table.find(key) != m_table.end(); }
  /// How many entries have `key`.
  unsigned int NumberOfEntries(Key const& key) const { return static_cast<unsigned int>(m_table.count(key)); }

  /// The entries that have `key`; with `failIfNone`, ExceptionUnknownKeyRequest when there is none.
  std::vector<Entry const*> GetEntryRefs(Key const& key, bool failIfNone) const {
    auto range = Find(key, failIfNone);
    std::vector<Entry const*> entries;
    for (auto it = range.first; it != range.second; ++it) entries.push_back(it->second);
    return entries;
  }

  /// Calls `visit` with each entry that has `key`, in the order GetEntryRefs gives them; makes
  /// no vector and calls nothing when there is none.
  template <class Visit>
  void VisitEntries(Key const& key, Visit&& visit) const {
    auto range = m_table.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) visit(static_cast<Entry const&>(*it->second));
  }

  /// Adds `entry` under `key`; never refuses.
  Entry* AddIndexEntry(Entry* entry, Key const& key) {
    m_table.emplace(key, entry);
    return entry;
  }

  Entry* GetActualIndexEntry(Entry const& entry) override {
    bool more = false;
    return GetNonConstEntryRefs(GetKeyFromEntry(entry, 0, more), true).front();
  }

  Entry* AddIndexEntry(Entry* entry, unsigned int keyNumber, bool& moreKeys) override {
    m_table.emplace(GetKeyFromEntry(*entry, keyNumber, moreKeys), entry);
    return entry;
  }

  void AddIndexEntriesTo(DictionaryIndex<Entry>&) const override {}

  void RemoveIndexEntries(Entry const& entry) override {
    bool more = true;
    for (unsigned int n = 0; more; ++n) {
      auto range = m_table.equal_range(GetKeyFromEntry(entry, n, more));
      auto it = range.first;
      while (it != range.second && !(*it->second == entry)) ++it;
      if (it == range.second)
        DictionaryExceptions::ThrowUnknownKeyRequest(DictionaryExceptions::kDuplicateIndexSource, 326,
                                                     MemberName(u"RemoveIndexEntries"));
      m_table.erase(it);
    }
  }

  void DestroyIndexedEntries() override {}

  bool AreEntriesIndexedIdentically(Entry const& a, Entry const& b) const override {
    return AllKeys(a) == AllKeys(b);
  }

  void Dump() const override {}

  std::vector<Entry const*> GetActualIndexEntries(Entry const& entry, unsigned int keyNumber,
                                                  bool& moreKeys) const override {
    return GetEntryRefs(GetKeyFromEntry(entry, keyNumber, moreKeys), true);
  }

  std::vector<Entry*> GetActualIndexEntries(Entry const& entry, unsigned int keyNumber, bool& moreKeys) override {
    return GetNonConstEntryRefs(GetKeyFromEntry(entry, keyNumber, moreKeys), true);
  }

  void CheckIndexEntryKeys(Entry const& entry, Entry const*) const override { AllKeys(entry); }

  void CheckIndexEntriesRemovable(Entry const& entry, Entry const*) const override {
    // One pairing goes per key, so a key that repeats needs as many equal entries under it.
    std::vector<Key> keys = AllKeys(entry);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      unsigned int wanted = 0;
      for (std::size_t j = 0; j <= i; ++j) wanted += KeyTraits()(keys[i], keys[j]) ? 1 : 0;
      auto range = m_table.equal_range(keys[i]);
      unsigned int equal = 0;
      for (auto it = range.first; it != range.second; ++it) equal += (*it->second == entry) ? 1 : 0;
      if (equal < wanted)
        DictionaryExceptions::ThrowUnknownKeyRequest(DictionaryExceptions::kDuplicateIndexSource, 326,
                                                     MemberName(u"RemoveIndexEntries"));
    }
  }

  void ForgetIndexEntry(Entry const& entry, Entry const* stored) noexcept override {
    try {
      for (Key const& key : AllKeys(entry)) {
        auto range = m_table.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
          if (it->second == stored) {
            m_table.erase(it);
            break;
          }
        }
      }
    } catch (...) {
      // Keys that cannot be computed were never added.
    }
  }

  /// The key numbered `keyNumber` of `entry`; sets `moreKeys` to whether number + 1 exists.
  virtual Key GetKeyFromEntry(Entry const& entry, unsigned int keyNumber, bool& moreKeys) const = 0;
  /// The key as text for diagnostics.
  virtual CXString GetKeyNameForDebugDisplay(Key const& key) const = 0;

 protected:
  DictionaryIndexWithDuplicate() = default;

  /// The entries that have `key`, changeable; for the index classes.
  std::vector<Entry*> GetNonConstEntryRefs(Key const& key, bool failIfNone) {
    auto range = Find(key, failIfNone);
    std::vector<Entry*> entries;
    for (auto it = range.first; it != range.second; ++it) entries.push_back(it->second);
    return entries;
  }

 private:
  using Table = std::unordered_multimap<Key, Entry*, KeyTraits, KeyTraits>;

  std::pair<typename Table::const_iterator, typename Table::const_iterator> Find(Key const& key,
                                                                                 bool failIfNone) const {
    auto range = m_table.equal_range(key);
    if (failIfNone && range.first == range.second)
      DictionaryExceptions::ThrowUnknownKeyRequest(DictionaryExceptions::kDuplicateIndexSource, 444,
                                                   MemberName(u"GetNonConstEntryRefs"));
    return range;
  }

  std::vector<Key> AllKeys(Entry const& entry) const {
    std::vector<Key> keys;
    bool more = true;
    for (unsigned int n = 0; more; ++n) keys.push_back(GetKeyFromEntry(entry, n, more));
    return keys;
  }

  static CXString MemberName(WCHAR const* member) {
    using namespace DictionaryExceptions;
    return DictionaryExceptions::MemberName(
        u"DictionaryIndexWithDuplicate", {ArgumentOf<Key>(), ArgumentOf<Entry>(), ArgumentOf<KeyTraits>()}, member);
  }

  Table m_table;
};
