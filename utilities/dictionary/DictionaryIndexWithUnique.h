// DictionaryIndexWithUnique: a dictionary index in which a key leads to at most one entry.
#pragma once

#include <unordered_map>
#include <vector>

#include "CXString.h"
#include "DictionaryExceptions.h"
#include "DictionaryIndex.h"
#include "DictionaryKeyTraits.h"

/// A hash map from Key to entry. Concrete index classes say how keys are made from an entry
/// (GetKeyFromEntry) and how a key is shown (GetKeyNameForDebugDisplay). As a dictionary's
/// primary index it owns the entries: DestroyIndexedEntries deletes them.
template <class Key, class Entry, class KeyTraits = DictionaryScalarKeyTraits<Key>>
class DictionaryIndexWithUnique : public DictionaryIndex<Entry> {
 public:
  ~DictionaryIndexWithUnique() override = default;

  /// Whether `key` is present.
  bool Exists(Key const& key) const { return m_table.find(key) != m_table.end(); }

  /// The entry of `key`; ExceptionUnknownKeyRequest when it is absent.
  Entry const& GetEntryRef(Key const& key) const {
    auto found = m_table.find(key);
    if (found == m_table.end())
      DictionaryExceptions::ThrowUnknownKeyRequest(DictionaryExceptions::kUniqueIndexSource, 166,
                                                   MemberName(u"GetEntryRef"));
    return *found->second;
  }

  /// The same, changeable.
  Entry& GetNonConstEntryRef(Key const& key) {
    auto found = m_table.find(key);
    if (found == m_table.end())
      DictionaryExceptions::ThrowUnknownKeyRequest(DictionaryExceptions::kUniqueIndexSource, 198,
                                                   MemberName(u"GetNonConstEntryRef"));
    return *found->second;
  }

  /// Adds `entry` under `key` instead of a key computed from it; ExceptionDuplicateDictionaryIndexEntry
  /// when `key` is present, the index unchanged.
  Entry* AddIndexEntry(Entry* entry, Key const& key) {
    if (!m_table.emplace(key, entry).second)
      DictionaryExceptions::ThrowDuplicateDictionaryIndexEntry(DictionaryExceptions::kUniqueIndexSource, 292,
                                                               MemberName(u"AddIndexEntry"));
    return entry;
  }

  /// Removes the pairing of `key` with `entry`; nothing when `key` leads elsewhere or nowhere.
  void ForgetIndexEntry(Key const& key, Entry const* entry) noexcept {
    auto found = m_table.find(key);
    if (found != m_table.end() && found->second == entry) m_table.erase(found);
  }

  /// Number of keys held.
  std::size_t GetNumberOfKeys() const { return m_table.size(); }

  Entry* GetActualIndexEntry(Entry const& entry) override {
    bool more = false;
    return &GetNonConstEntryRef(GetKeyFromEntry(entry, 0, more));
  }

  Entry* AddIndexEntry(Entry* entry, unsigned int keyNumber, bool& moreKeys) override {
    Key key = GetKeyFromEntry(*entry, keyNumber, moreKeys);
    if (!m_table.emplace(std::move(key), entry).second)
      DictionaryExceptions::ThrowDuplicateDictionaryIndexEntry(DictionaryExceptions::kUniqueIndexSource, 260,
                                                               MemberName(u"AddIndexEntry"));
    return entry;
  }

  void AddIndexEntriesTo(DictionaryIndex<Entry>& other) const override {
    for (auto const& [key, entry] : m_table) {
      bool more = true;
      for (unsigned int n = 0; more; ++n) other.AddIndexEntry(entry, n, more);
    }
  }

  void RemoveIndexEntries(Entry const& entry) override {
    bool more = true;
    for (unsigned int n = 0; more; ++n) {
      auto found = m_table.find(GetKeyFromEntry(entry, n, more));
      if (found == m_table.end())
        DictionaryExceptions::ThrowUnknownKeyRequest(DictionaryExceptions::kUniqueIndexSource, 353,
                                                     MemberName(u"RemoveIndexEntries"));
      m_table.erase(found);
    }
  }

  void DestroyIndexedEntries() override {
    for (auto& pairing : m_table) {
      delete pairing.second;
      pairing.second = nullptr;
    }
  }

  bool AreEntriesIndexedIdentically(Entry const& a, Entry const& b) const override {
    return AllKeys(a) == AllKeys(b);
  }

  void Dump() const override {}

  std::vector<Entry const*> GetActualIndexEntries(Entry const& entry, unsigned int keyNumber,
                                                  bool& moreKeys) const override {
    return {&GetEntryRef(GetKeyFromEntry(entry, keyNumber, moreKeys))};
  }

  std::vector<Entry*> GetActualIndexEntries(Entry const& entry, unsigned int keyNumber, bool& moreKeys) override {
    return {&GetNonConstEntryRef(GetKeyFromEntry(entry, keyNumber, moreKeys))};
  }

  void CheckIndexEntryKeys(Entry const& entry, Entry const* replacing) const override {
    // Most entries have one key: checked without gathering the keys (the hot path of building
    // a thread's dictionaries).
    bool more = false;
    Key first = GetKeyFromEntry(entry, 0, more);
    if (!more) {
      auto found = m_table.find(first);
      if (found != m_table.end() && found->second != replacing)
        DictionaryExceptions::ThrowDuplicateDictionaryIndexEntry(DictionaryExceptions::kUniqueIndexSource, 260,
                                                                 MemberName(u"AddIndexEntry"));
      return;
    }
    std::vector<Key> keys = AllKeys(entry);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      auto found = m_table.find(keys[i]);
      bool taken = found != m_table.end() && found->second != replacing;
      for (std::size_t j = 0; j < i && !taken; ++j) taken = KeyTraits()(keys[i], keys[j]);
      if (taken)
        DictionaryExceptions::ThrowDuplicateDictionaryIndexEntry(DictionaryExceptions::kUniqueIndexSource, 260,
                                                                 MemberName(u"AddIndexEntry"));
    }
  }

  void CheckIndexEntriesRemovable(Entry const& entry, Entry const* stored) const override {
    for (Key const& key : AllKeys(entry)) {
      auto found = m_table.find(key);
      if (found == m_table.end() || found->second != stored)
        DictionaryExceptions::ThrowUnknownKeyRequest(DictionaryExceptions::kUniqueIndexSource, 353,
                                                     MemberName(u"RemoveIndexEntries"));
    }
  }

  void ForgetIndexEntry(Entry const& entry, Entry const* stored) noexcept override {
    try {
      for (Key const& key : AllKeys(entry)) ForgetIndexEntry(key, stored);
    } catch (...) {
      // Keys that cannot be computed were never added.
    }
  }

  /// The key numbered `keyNumber` of `entry`; sets `moreKeys` to whether number + 1 exists.
  virtual Key GetKeyFromEntry(Entry const& entry, unsigned int keyNumber, bool& moreKeys) const = 0;
  /// The key as text for diagnostics.
  virtual CXString GetKeyNameForDebugDisplay(Key const& key) const = 0;

 protected:
  DictionaryIndexWithUnique() = default;

 private:
  std::vector<Key> AllKeys(Entry const& entry) const {
    std::vector<Key> keys;
    bool more = true;
    for (unsigned int n = 0; more; ++n) keys.push_back(GetKeyFromEntry(entry, n, more));
    return keys;
  }

  static CXString MemberName(WCHAR const* member) {
    using namespace DictionaryExceptions;
    return DictionaryExceptions::MemberName(
        u"DictionaryIndexWithUnique", {ArgumentOf<Key>(), ArgumentOf<Entry>(), ArgumentOf<KeyTraits>()}, member);
  }

  std::unordered_map<Key, Entry*, KeyTraits, KeyTraits> m_table;
};
