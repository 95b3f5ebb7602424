// ThreadSafeGenericCache: a GenericCache shared by the threads of a process, every use under a
// critical section that the owner gives it (process-wide caches such as the capability words of
// print drivers by driver name).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "CriticalResource.h"
#include "GenericCache.h"

/// The same keys, values, statistics and settings as GenericCache; every operation holds `lock`,
/// and answers are copies, so that nothing points into the cache once the lock is left. The lock
/// is held by pointer and must outlive the cache.
template <class Key, class Value, class Less = std::less<Key>>
class ThreadSafeGenericCache {
 public:
  using CacheEntryStatsType = typename GenericCache<Key, Value, Less>::CacheEntryStatsType;

  /// An empty cache named `name` (for diagnostics only; it is not kept) under `lock`.
  ThreadSafeGenericCache(WCHAR const* name, CriticalResource* lock,
                         GenericCacheSettings const& settings = GenericCacheSettings())
      : m_lock(lock), m_cache(settings) {
    (void)name;
  }
  ThreadSafeGenericCache(ThreadSafeGenericCache const&) = delete;
  ThreadSafeGenericCache& operator=(ThreadSafeGenericCache const&) = delete;

  /// Copies the value cached for `key` into `out`, counting a hit; false on a miss.
  bool Lookup(Key const& key, Value& out) {
    OwnedCriticalResource hold(*m_lock, __FILE__, __LINE__);
    return m_cache.Lookup(key, out);
  }

  /// Stores a copy of `value` under `key` (a new key advances the tick; an existing one gets the
  /// new value and counts a use).
  void Add(Key const& key, Value const& value) {
    OwnedCriticalResource hold(*m_lock, __FILE__, __LINE__);
    m_cache.Add(key, value);
  }

  /// The number of entries.
  std::size_t Size() {
    OwnedCriticalResource hold(*m_lock, __FILE__, __LINE__);
    return m_cache.Size();
  }

  /// The tick: the number of keys added so far.
  std::int32_t GetTick() {
    OwnedCriticalResource hold(*m_lock, __FILE__, __LINE__);
    return m_cache.GetTick();
  }

  /// A copy of the statistics of `key`'s entry, or none.
  std::optional<CacheEntryStatsType> GetStats(Key const& key) {
    OwnedCriticalResource hold(*m_lock, __FILE__, __LINE__);
    CacheEntryStatsType const* stats = m_cache.GetStats(key);
    return stats ? std::optional<CacheEntryStatsType>(*stats) : std::nullopt;
  }

 private:
  CriticalResource* m_lock;
  GenericCache<Key, Value, Less> m_cache;
};
