// FeatureListCache: per path of a list-of-features setting, the set of features that the
// setting names, so that membership questions need not walk the list value each time.
#pragma once

#include <cstdint>
#include <map>

#include "CXString.h"
#include "SettingIdWithContext.h"
#include "SharedFeatureIdSet.h"
#include "SharedPtr.h"

class AttributeValue;
class FeatureListSettingsLookup;

/// One cached set with its bookkeeping for eviction.
struct FeatureListCacheEntry {
  SharedFeatureIdSet m_set;
  std::uint32_t m_uiStoredTick = 0;
  std::uint32_t m_uiLastUseTick = 0;
  std::uint32_t m_uiHits = 0;
};

/// Cached sets are shared with the callers: a change through one is seen by the cache.
class FeatureListCache {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  /// The name only helps diagnostics and is not kept.
  explicit FeatureListCache(CXString const& name);
  /// Copies the fields and entries; the copy's sets are its own.
  FeatureListCache(FeatureListCache const& other);
  FeatureListCache& operator=(FeatureListCache const& other);
  ~FeatureListCache();

  /// Whether `path` has an entry; a hit counts as a use.
  bool Contains(SettingIdWithContext const& path);
  /// The cached set, or a new empty one (not stored).
  SharedFeatureIdSet Find(SettingIdWithContext const& path);
  /// The cached set; on a miss the set is computed from `settings` (or from `listValue` when
  /// given), stored and answered.
  SharedFeatureIdSet GetFeatureIdSet(FeatureListSettingsLookup const& settings, SettingIdWithContext const& path,
                                     AttributeValue const* listValue = nullptr);
  void Invalidate(SettingIdWithContext const& path);
  /// Adds the features to the path's set, storing a new set on a miss; answers the set.
  SharedFeatureIdSet AddFeatureIds(SettingIdWithContext const& path, SharedFeatureIdSet::FeatureIdSet const& features);
  /// The same for features given as numbers, sorted and each once.
  SharedFeatureIdSet AddFeatureIds(SettingIdWithContext const& path, SharedFeatureIdSet::FeatureEnums const& features);
  /// The path's set holds exactly `features` afterwards.
  SharedFeatureIdSet ReplaceFeatureIds(SettingIdWithContext const& path,
                                       SharedFeatureIdSet::FeatureIdSet const& features);
  /// The same for features given as numbers, sorted and each once.
  SharedFeatureIdSet ReplaceFeatureIds(SettingIdWithContext const& path,
                                       SharedFeatureIdSet::FeatureEnums const& features);
  /// Removes the feature's enum from the path's set, storing a new set on a miss.
  SharedFeatureIdSet RemoveFeatureId(SettingIdWithContext const& path, FeatureId const& feature);
  /// Stores `set` for `path` (see the eviction rules in the source).
  void Store(SharedPath const& path, SharedFeatureIdSet const& set);

  /// The features that the list-of-features setting at `path` names: from `listValue` when
  /// given, else looked up in `settings`; empty for any other setting.
  static SharedFeatureIdSet ComputeFeatureIdSet(FeatureListSettingsLookup const& settings,
                                                SettingIdWithContext const& path, AttributeValue const* listValue);

  std::uint32_t GetNumberOfEntries() const { return static_cast<std::uint32_t>(m_entries.size()); }

  /// Bounds the cache (no part of the system does; for tests and tuning).
  void SetBounds(std::uint32_t maximumEntries, std::uint32_t entriesToEvict) {
    m_bBounded = true;
    m_uiMaximumEntries = maximumEntries;
    m_uiEntriesToEvict = entriesToEvict;
  }

 private:
  struct PathLess {
    using is_transparent = void;
    bool operator()(SharedPath const& a, SharedPath const& b) const { return a.Get()->LessThan(*b.Get()); }
    bool operator()(SharedPath const& a, SettingIdWithContext const& b) const { return a.Get()->LessThan(b); }
    bool operator()(SettingIdWithContext const& a, SharedPath const& b) const { return a.LessThan(*b.Get()); }
  };
  using EntryMap = std::map<SharedPath, FeatureListCacheEntry, PathLess>;

  bool CachesNothing() const { return m_bBounded && m_uiMaximumEntries == 0; }
  /// The entry of `path` with the use counted, or null.
  FeatureListCacheEntry* Use(SettingIdWithContext const& path);
  /// The cached set, or a new empty one stored for a clone of `path`.
  SharedFeatureIdSet FindOrStore(SettingIdWithContext const& path);
  void Evict(std::uint32_t count, EntryMap::iterator spared);

  bool m_bBounded = false;
  std::uint32_t m_uiMaximumEntries = 0;
  std::uint32_t m_uiEntriesToEvict = 0;
  std::int32_t m_iHitWeight = 4;
  std::int32_t m_iAgeWeight = -1;
  std::int32_t m_iIdleWeight = -3;
  std::uint32_t m_uiTick = 0;
  EntryMap m_entries;
};
