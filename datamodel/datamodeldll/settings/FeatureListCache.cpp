// FeatureListCache: lookups counted as uses, stores with bounded eviction, and the computation
// of a list-of-features setting's set of features.
#include "FeatureListCache.h"

#include <algorithm>
#include <vector>

#include "AttributeValue.h"
#include "CacheEvictionScore.h"
#include "FeatureListSettingsLookup.h"
#include "ListOfValues.h"
#include "OptionValue.h"

namespace {

/// A new shared path of its own for a cache key.
FeatureListCache::SharedPath OwnedClone(SettingIdWithContext const& path) {
  return path.SharedClone();
}

}  // namespace

FeatureListCache::FeatureListCache(CXString const&) {}

FeatureListCache::FeatureListCache(FeatureListCache const& other) { *this = other; }

FeatureListCache& FeatureListCache::operator=(FeatureListCache const& other) {
  if (this == &other) return *this;
  m_bBounded = other.m_bBounded;
  m_uiMaximumEntries = other.m_uiMaximumEntries;
  m_uiEntriesToEvict = other.m_uiEntriesToEvict;
  m_iHitWeight = other.m_iHitWeight;
  m_iAgeWeight = other.m_iAgeWeight;
  m_iIdleWeight = other.m_iIdleWeight;
  m_uiTick = other.m_uiTick;
  m_entries.clear();
  // The copy's changes must not reach the original's sets.
  for (auto const& [path, entry] : other.m_entries) {
    FeatureListCacheEntry copy = entry;
    copy.m_set = SharedFeatureIdSet::CreateDeepCopy(entry.m_set);
    m_entries.emplace(path, copy);
  }
  return *this;
}

FeatureListCache::~FeatureListCache() = default;

FeatureListCacheEntry* FeatureListCache::Use(SettingIdWithContext const& path) {
  if (CachesNothing()) return nullptr;
  auto found = m_entries.find(path);
  if (found == m_entries.end()) return nullptr;
  found->second.m_uiLastUseTick = m_uiTick;
  ++found->second.m_uiHits;
  return &found->second;
}

bool FeatureListCache::Contains(SettingIdWithContext const& path) { return Use(path) != nullptr; }

SharedFeatureIdSet FeatureListCache::Find(SettingIdWithContext const& path) {
  FeatureListCacheEntry* entry = Use(path);
  return entry ? entry->m_set : SharedFeatureIdSet();
}

SharedFeatureIdSet FeatureListCache::GetFeatureIdSet(FeatureListSettingsLookup const& settings,
                                                     SettingIdWithContext const& path,
                                                     AttributeValue const* listValue) {
  if (FeatureListCacheEntry* entry = Use(path)) return entry->m_set;
  SharedFeatureIdSet computed = ComputeFeatureIdSet(settings, path, listValue);
  Store(OwnedClone(path), computed);
  return computed;
}

void FeatureListCache::Invalidate(SettingIdWithContext const& path) {
  auto found = m_entries.find(path);
  if (found != m_entries.end()) m_entries.erase(found);
}

SharedFeatureIdSet FeatureListCache::FindOrStore(SettingIdWithContext const& path) {
  if (FeatureListCacheEntry* entry = Use(path)) return entry->m_set;
  // Kept as feature numbers until a caller asks for the std::set.
  SharedFeatureIdSet fresh{SharedFeatureIdSet::FeatureEnums()};
  Store(OwnedClone(path), fresh);
  return fresh;
}

SharedFeatureIdSet FeatureListCache::AddFeatureIds(SettingIdWithContext const& path,
                                                   SharedFeatureIdSet::FeatureIdSet const& features) {
  SharedFeatureIdSet set = FindOrStore(path);
  set.Insert(features);
  return set;
}

SharedFeatureIdSet FeatureListCache::AddFeatureIds(SettingIdWithContext const& path,
                                                   SharedFeatureIdSet::FeatureEnums const& features) {
  SharedFeatureIdSet set = FindOrStore(path);
  set.Insert(features);
  return set;
}

SharedFeatureIdSet FeatureListCache::ReplaceFeatureIds(SettingIdWithContext const& path,
                                                       SharedFeatureIdSet::FeatureIdSet const& features) {
  Invalidate(path);
  return AddFeatureIds(path, features);
}

SharedFeatureIdSet FeatureListCache::ReplaceFeatureIds(SettingIdWithContext const& path,
                                                       SharedFeatureIdSet::FeatureEnums const& features) {
  Invalidate(path);
  return AddFeatureIds(path, features);
}

SharedFeatureIdSet FeatureListCache::RemoveFeatureId(SettingIdWithContext const& path, FeatureId const& feature) {
  SharedFeatureIdSet set = FindOrStore(path);
  set.Erase(feature.GetFeatureEnum());
  return set;
}

void FeatureListCache::Store(SharedPath const& path, SharedFeatureIdSet const& set) {
  if (CachesNothing() || !path.Get()) return;
  auto [position, inserted] = m_entries.emplace(path, FeatureListCacheEntry{set, m_uiTick, m_uiTick, 0});
  if (!inserted) {
    // An existing entry keeps its place; the store counts as a use.
    position->second.m_set = set;
    position->second.m_uiLastUseTick = m_uiTick;
    ++position->second.m_uiHits;
    return;
  }
  if (m_bBounded && m_entries.size() > m_uiMaximumEntries) Evict(m_uiEntriesToEvict, position);
  ++m_uiTick;
}

void FeatureListCache::Evict(std::uint32_t count, EntryMap::iterator spared) {
  if (count == 0) return;
  if (m_uiMaximumEntries == count) {
    for (auto entry = m_entries.begin(); entry != m_entries.end();)
      entry = entry == spared ? std::next(entry) : m_entries.erase(entry);
    return;
  }
  struct Ranked {
    std::int32_t score;
    EntryMap::iterator entry;
  };
  std::vector<Ranked> ranking;
  ranking.reserve(m_entries.size());
  for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
    FeatureListCacheEntry const& e = entry->second;
    ranking.push_back({CacheEvictionScore(m_iHitWeight, m_iAgeWeight, m_iIdleWeight, e.m_uiHits,
                                          m_uiTick - e.m_uiStoredTick, m_uiTick - e.m_uiLastUseTick),
                       entry});
  }
  std::stable_sort(ranking.begin(), ranking.end(), [](Ranked const& a, Ranked const& b) { return a.score < b.score; });
  std::uint32_t removed = 0;
  for (Ranked const& ranked : ranking) {
    if (removed == count) break;
    if (ranked.entry == spared) continue;
    m_entries.erase(ranked.entry);
    ++removed;
  }
}

SharedFeatureIdSet FeatureListCache::ComputeFeatureIdSet(FeatureListSettingsLookup const& settings,
                                                         SettingIdWithContext const& path,
                                                         AttributeValue const* listValue) {
  if (!listValue) {
    if (path.GetSetting().GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES) return SharedFeatureIdSet();
    listValue = settings.FindListValue(path);
  }
  auto const* list = dynamic_cast<ListOfValues const*>(listValue);
  if (!list) return SharedFeatureIdSet();
  if (auto const* compact = list->GetCompactFeatures()) return SharedFeatureIdSet(*compact);
  SharedFeatureIdSet::FeatureEnums features;
  features.reserve(list->GetSize());
  for (std::uint32_t index = 0; index < list->GetSize(); ++index) {
    auto const* option = dynamic_cast<OptionValue const*>(&list->GetAttributeValueByIndex(index));
    if (FeatureId const* feature = option ? option->GetFeatureIdIfFeature() : nullptr)
      features.push_back(feature->GetFeatureEnum());
  }
  return SharedFeatureIdSet(std::move(features));
}
