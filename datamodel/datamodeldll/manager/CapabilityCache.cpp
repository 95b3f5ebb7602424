// CapabilityCache: lookups that count hits, insertions that move the clock, and eviction by a
// score of hits, age and idle time.
#include "CapabilityCache.h"

#include <algorithm>
#include <vector>

#include "CacheEvictionScore.h"

// Keeps yes/no answers in a hash map and stamps each entry with a counter that moves only when a
// new key is inserted, so age and idle time are measured in insertions. Find and Insert share the
// touch rule; Insert starts eviction, which ranks entries through Score. The three weights are
// fixed here, while the bounds stay off until SetBounds.
CapabilityCache::CapabilityCache(CXString const& name, std::int32_t hitWeight, std::int32_t ageWeight,
                                 std::int32_t idleWeight)
    : m_iHitWeight(hitWeight), m_iAgeWeight(ageWeight), m_iIdleWeight(idleWeight) {}

CapabilityCache::~CapabilityCache() = default;

// Nothing is evicted here: entries above a lowered capacity stay until a new key is inserted.
void CapabilityCache::SetBounds(bool bounded, std::uint32_t capacity, std::uint32_t dropCount) {
  m_bBounded = bounded;
  m_uiCapacity = capacity;
  m_uiDropCount = dropCount;
}

// The returned pointer leads into the map and is valid only until that entry is evicted or
// cleared.
CapabilityCache::Entry* CapabilityCache::Find(SettingIdWithContext const& key) {
  if (m_bBounded && m_uiCapacity == 0) return nullptr;
  auto found = m_entries.find(key);
  if (found == m_entries.end()) return nullptr;
  if (TouchesOnUse()) Touch(found->second);
  return &found->second;
}

void CapabilityCache::Insert(SharedPath const& key, bool value) {
  if (m_bBounded && m_uiCapacity == 0) return;
  auto [position, inserted] = m_entries.try_emplace(key, Entry{value, m_iClock, m_iClock, 0});
  if (!inserted) {
    position->second.value = value;
    if (TouchesOnUse()) Touch(position->second);
    return;
  }
  // Runs after the insertion with the new entry spared, as it has no hits yet. With capacity 10
  // and drop count 3, the eleventh key leaves 8 entries.
  if (m_bBounded && m_entries.size() > m_uiCapacity) Evict(m_uiDropCount, &position->second);
  ++m_iClock;
}

std::int32_t CapabilityCache::Score(Entry const& entry) const {
  // The differences are unsigned, so they stay right when the clock wraps.
  return CacheEvictionScore(m_iHitWeight, m_iAgeWeight, m_iIdleWeight, entry.hits, m_iClock - entry.created,
                            m_iClock - entry.lastUse);
}

void CapabilityCache::Evict(std::uint32_t count, Entry const* spared) {
  if (count == 0) return;
  if (m_uiCapacity == m_uiDropCount) {
    std::erase_if(m_entries, [spared](EntryMap::value_type const& entry) { return &entry.second != spared; });
    return;
  }
  // Lowest scores first; equal scores keep the map's order.
  std::vector<EntryMap::iterator> order;
  order.reserve(m_entries.size());
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) order.push_back(it);
  std::stable_sort(order.begin(), order.end(),
                   [this](EntryMap::iterator a, EntryMap::iterator b) { return Score(a->second) < Score(b->second); });
  std::uint32_t removed = 0;
  for (EntryMap::iterator it : order) {
    if (removed == count) break;
    if (&it->second == spared) continue;
    // Erasing invalidates only this iterator; the others in the sorted list remain usable.
    m_entries.erase(it);
    ++removed;
  }
}
