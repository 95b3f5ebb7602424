// ListItemCountTracker: groups the equal items of one list-of-values setting of a settings
// tree, for the host of the first-generation constraint engine.
#pragma once

#include <cstddef>
#include <vector>

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

class Settings;
class SettingIdWithContext;

/// The path of the list, and one entry per item with the group of items found equal to it.
class ListItemCountTracker : public FeatureIdWithContext {
 public:
  /// `ignored` are left out when items are compared.
  ListItemCountTracker(SettingIdWithContext const& path, std::vector<FeatureId> const& ignored);
  ListItemCountTracker(ListItemCountTracker const& other) = default;
  ~ListItemCountTracker() override;

  bool IsComputed() const { return m_bComputed; }
  /// Rebuilds the entries and groups from the list's items in `settings`.
  void Update(Settings& settings);
  /// Clears `indices`, then gives the current index of each group's first member, for entries
  /// that are no longer fresh (so far every entry is created fresh and none is cleared, so the
  /// answer is empty).
  void GetItemIndices(std::vector<int>& indices) const;

  struct Group;
  /// One item of the list.
  struct Entry {
    int m_iInitialIndex;
    int m_iCurrentIndex;
    /// Set when the entry is created.
    bool m_bFresh;
    SharedPtr<Group> m_group;
  };
  /// The entries found equal to each other, by their position in the tracker, the first being
  /// the one the others were compared with (positions, so that entries and groups do not hold
  /// each other alive).
  struct Group {
    std::vector<std::size_t> m_members;
  };

  /// Read access for tests and diagnostics.
  std::vector<SharedPtr<Entry>> const& GetEntries() const { return m_entries; }

 private:
  std::vector<FeatureId> m_ignored;
  bool m_bComputed = false;
  std::vector<SharedPtr<Entry>> m_entries;
};
