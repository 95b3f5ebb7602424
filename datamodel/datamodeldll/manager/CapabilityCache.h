// CapabilityCache: remembered answers of a capability question per setting path, with a clock of
// insertions and hit counts per entry, so that a bounded cache drops its least useful entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "CXString.h"
#include "SettingIdWithContext.h"
#include "SharedPathHash.h"
#include "SharedPtr.h"

/// Keyed by path equality; unbounded unless SetBounds says otherwise.
class CapabilityCache {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  struct Entry {
    bool value;
    std::uint32_t created;  // the clock when the key was inserted
    std::uint32_t lastUse;  // the clock at the last touch
    std::uint32_t hits;     // number of touches
  };

  /// The name only identifies the cache to its creator; it is not kept.
  CapabilityCache(CXString const& name, std::int32_t hitWeight, std::int32_t ageWeight, std::int32_t idleWeight);
  CapabilityCache(CapabilityCache const&) = delete;
  CapabilityCache& operator=(CapabilityCache const&) = delete;
  ~CapabilityCache();

  /// A bounded cache holds at most `capacity` entries and drops `dropCount` at once when it
  /// overflows; capacity 0 while bounded caches nothing.
  void SetBounds(bool bounded, std::uint32_t capacity, std::uint32_t dropCount);

  /// The entry of `key`, touched when found; null when absent.
  Entry* Find(SettingIdWithContext const& key);
  /// Stores `value` under `key`, or replaces the value of a present key without moving the clock.
  void Insert(SharedPath const& key, bool value);
  /// Removes every entry; the clock and the weights stay.
  void Clear() { m_entries.clear(); }
  /// Removes up to `count` entries of the lowest scores, never `spared` (which may be null).
  void Evict(std::uint32_t count, Entry const* spared);

  bool IsEmpty() const { return m_entries.empty(); }
  std::size_t GetSize() const { return m_entries.size(); }

 private:
  using EntryMap = std::unordered_map<SharedPath, Entry, SharedPathHash, SharedPathEqual>;

  /// Whether a found or replaced entry counts a touch.
  bool TouchesOnUse() const { return m_bBounded || m_uiCapacity == m_uiDropCount; }
  void Touch(Entry& entry) const {
    entry.lastUse = m_iClock;
    ++entry.hits;
  }
  std::int32_t Score(Entry const& entry) const;

  bool m_bBounded = false;
  std::uint32_t m_uiCapacity = 0;
  std::uint32_t m_uiDropCount = 0;
  std::int32_t m_iHitWeight;
  std::int32_t m_iAgeWeight;
  std::int32_t m_iIdleWeight;
  std::uint32_t m_iClock = 0;
  EntryMap m_entries;
};
