// GenericCache: a per-thread keyed cache of value copies with hit and age statistics and an
// optional capacity limit that evicts the lowest-scored entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

/// Settings shared by GenericCache and MultipleCache; the defaults leave the cache unlimited.
struct GenericCacheSettings {
  bool limitEnabled = false;
  std::uint32_t capacity = 0;
  std::uint32_t evictionCount = 0;
  std::int32_t hitsWeight = 4;
  std::int32_t ageWeight = -1;
  std::int32_t idleWeight = -3;
};

/// An ordered map from key to a private copy of a value. Used by one thread; nothing is ever
/// invalidated: an entry stays until the limit evicts it or the cache dies.
template <class Key, class Value, class Less = std::less<Key>>
class GenericCache {
 public:
  struct CacheEntryStatsType {
    std::int32_t insertedAt = 0;
    std::int32_t lastUsedAt = 0;
    std::uint32_t hits = 0;
  };

  /// An empty cache with the given settings (unlimited by default).
  explicit GenericCache(GenericCacheSettings const& settings = GenericCacheSettings()) : m_settings(settings) {}

  /// The cached value for `key`, or null on a miss or when the cache is disabled. A hit counts
  /// towards the entry's statistics. The pointer is valid until the next add.
  Value const* Find(Key const& key) {
    if (IsDisabled()) return nullptr;
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    NoteUse(it->second.stats);
    return &it->second.value;
  }

  /// Copies the cached value for `key` into `out`; false on a miss.
  bool Lookup(Key const& key, Value& out) {
    Value const* found = Find(key);
    if (!found) return false;
    out = *found;
    return true;
  }

  /// Stores a copy of `value` under `key`, replacing an existing entry's value; a new key
  /// advances the tick and may evict others when the limit is enabled.
  void Add(Key const& key, Value const& value) {
    if (IsDisabled()) return;
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
      it->second.value = value;
      NoteUse(it->second.stats);
      return;
    }
    Entry entry{value, CacheEntryStatsType{m_tick, m_tick, 0}};
    auto added = m_entries.emplace(key, std::move(entry)).first;
    if (m_settings.limitEnabled && m_entries.size() > m_settings.capacity) Evict(m_settings.evictionCount, added);
    m_tick = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_tick) + 1u);
  }

  /// The number of entries.
  std::size_t Size() const { return m_entries.size(); }
  /// The tick: the number of keys added so far.
  std::int32_t GetTick() const { return m_tick; }
  /// The statistics of `key`'s entry, or null.
  CacheEntryStatsType const* GetStats(Key const& key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second.stats;
  }
  /// Whether `key` is held, without touching its statistics.
  bool Contains(Key const& key) const { return m_entries.count(key) != 0; }
  GenericCacheSettings const& GetSettings() const { return m_settings; }

 private:
  struct Entry {
    Value value;
    CacheEntryStatsType stats;
  };
  using Map = std::map<Key, Entry, Less>;

  bool IsDisabled() const { return m_settings.limitEnabled && m_settings.capacity == 0; }

  void NoteUse(CacheEntryStatsType& stats) {
    if (m_settings.limitEnabled || m_settings.capacity == m_settings.evictionCount) {
      stats.lastUsedAt = m_tick;
      ++stats.hits;
    }
  }

  // Score in wrapping signed 32-bit arithmetic, as the weights are applied by the callers' data.
  std::int32_t Score(CacheEntryStatsType const& stats) const {
    auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    std::uint32_t age = u(m_tick) - u(stats.insertedAt);
    std::uint32_t idle = u(m_tick) - u(stats.lastUsedAt);
    std::uint32_t score = u(m_settings.hitsWeight) * stats.hits + u(m_settings.ageWeight) * age +
                          u(m_settings.idleWeight) * idle;
    return static_cast<std::int32_t>(score);
  }

  void Evict(std::uint32_t count, typename Map::iterator spared) {
    if (count == 0) return;
    if (m_settings.capacity == m_settings.evictionCount) {
      for (auto it = m_entries.begin(); it != m_entries.end();) it = (it == spared) ? std::next(it) : m_entries.erase(it);
      return;
    }
    std::vector<std::pair<std::int32_t, typename Map::iterator>> order;
    order.reserve(m_entries.size());
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) order.emplace_back(Score(it->second.stats), it);
    std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    for (auto const& candidate : order) {
      if (count == 0) break;
      if (candidate.second == spared) continue;
      m_entries.erase(candidate.second);
      --count;
    }
  }

  GenericCacheSettings m_settings;
  std::int32_t m_tick = 0;
  Map m_entries;
};
