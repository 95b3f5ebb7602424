// DictionaryIndex: the abstract index of a dictionary, which maps the keys computed from an
// entry to that entry.
#pragma once

#include <vector>

/// The interface every index of a Dictionary<Entry> offers the dictionary. Keys of one entry are
/// numbered from 0; an operation that takes a key number sets `moreKeys` to whether the next
/// number exists. An index refers to entries; only the primary index of a dictionary owns them.
template <class Entry>
class DictionaryIndex {
 public:
  virtual ~DictionaryIndex() = default;

  /// The stored entry that has the same first key as `entry` (ExceptionUnknownKeyRequest when none).
  virtual Entry* GetActualIndexEntry(Entry const& entry) = 0;
  /// Adds `entry` under its key number `keyNumber`; answers `entry`.
  virtual Entry* AddIndexEntry(Entry* entry, unsigned int keyNumber, bool& moreKeys) = 0;
  /// Adds every entry this index holds, under all its keys, to `other`.
  virtual void AddIndexEntriesTo(DictionaryIndex<Entry>& other) const = 0;
  /// Removes every key of `entry` from this index.
  virtual void RemoveIndexEntries(Entry const& entry) = 0;
  /// Destroys the entries this index holds (the primary index only).
  virtual void DestroyIndexedEntries() = 0;
  /// Whether both entries have the same complete list of keys here.
  virtual bool AreEntriesIndexedIdentically(Entry const& a, Entry const& b) const = 0;
  /// Diagnostics; writes nothing.
  virtual void Dump() const = 0;
  /// The entries held under key number `keyNumber` of `entry` (ExceptionUnknownKeyRequest when none).
  virtual std::vector<Entry const*> GetActualIndexEntries(Entry const& entry, unsigned int keyNumber,
                                                          bool& moreKeys) const = 0;
  virtual std::vector<Entry*> GetActualIndexEntries(Entry const& entry, unsigned int keyNumber, bool& moreKeys) = 0;

  // What the dictionary asks before and after a change, so that an entry is stored in every
  // index or in none.

  /// Raises what AddIndexEntry would raise for some key of `entry`, with nothing changed. A key
  /// held by `replacing` does not count: that entry gives its keys up before `entry` is indexed.
  virtual void CheckIndexEntryKeys(Entry const& entry, Entry const* replacing) const = 0;
  /// Raises what RemoveIndexEntries would raise for `entry`, with nothing changed; in a unique
  /// index every key of `entry` must also lead to `stored`.
  virtual void CheckIndexEntriesRemovable(Entry const& entry, Entry const* stored) const = 0;
  /// Removes every pairing of a key of `entry` with `stored` itself; never raises.
  virtual void ForgetIndexEntry(Entry const& entry, Entry const* stored) noexcept = 0;

 protected:
  DictionaryIndex() = default;
  DictionaryIndex(DictionaryIndex const&) = default;
  DictionaryIndex& operator=(DictionaryIndex const&) = default;
};
