// MultipleCache: a two-level cache, one GenericCache of indexed lists per name space, each keyed
// by a 32-bit CRC.
#pragma once

#include <map>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "GenericCache.h"

/// Orders name-space identifiers by their number.
struct AttributeBytesNameSpacesIdLess {
  bool operator()(AttributeBytesNameSpacesId const& left, AttributeBytesNameSpacesId const& right) const {
    return left.GetNameSpaceId() < right.GetNameSpaceId();
  }
};

/// Per-name-space caches created on first add with the multiple cache's settings.
class MultipleCache {
 public:
  using PerIdCache = GenericCache<unsigned long, AttributeBytesIndexedList>;

  explicit MultipleCache(GenericCacheSettings const& settings = GenericCacheSettings()) : m_settings(settings) {}

  /// The cache of `id`, or null when none was created.
  PerIdCache* Find(AttributeBytesNameSpacesId const& id) {
    auto it = m_caches.find(id);
    return it == m_caches.end() ? nullptr : &it->second;
  }
  /// The cache of `id`, created when needed. A bounded cache keeps at most kMaxIds of them (the
  /// ids come from outside input): a new one past that starts the set afresh, and every earlier
  /// reference is then gone.
  PerIdCache& GetOrCreate(AttributeBytesNameSpacesId const& id) {
    if (m_settings.limitEnabled && m_caches.size() >= kMaxIds && m_caches.find(id) == m_caches.end()) m_caches.clear();
    return m_caches.try_emplace(id, m_settings).first->second;
  }
  static constexpr std::size_t kMaxIds = 64;
  std::size_t GetNumberOfCaches() const { return m_caches.size(); }

 private:
  GenericCacheSettings m_settings;
  std::map<AttributeBytesNameSpacesId, PerIdCache, AttributeBytesNameSpacesIdLess> m_caches;
};
