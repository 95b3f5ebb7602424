// ListItemCountTracker: the items of one list-of-values setting grouped by equality.
#include "ListItemCountTracker.h"

#include <list>
#include <set>

#include "Settings.h"

// Sorts the items of one list setting into groups of equal items and gives the positions that
// stand for those groups. The tracker is itself the path of the list, so item paths are made by
// copying it and adding an item id. Update has to run before GetItemIndices, which reads only the
// entries and groups left by the last Update and never looks at the settings.
ListItemCountTracker::ListItemCountTracker(SettingIdWithContext const& path, std::vector<FeatureId> const& ignored)
    : m_ignored(ignored) {
  PushSettingIdWithContext(path);
}

ListItemCountTracker::~ListItemCountTracker() = default;

void ListItemCountTracker::Update(Settings& settings) {
  m_entries.clear();
  unsigned int const count = settings.GetListValueCount(*this);
  for (unsigned int i = 0; i < count; ++i) {
    auto* group = new Group();
    group->m_members.push_back(i);
    // Each item starts alone in its own group. Entry i belongs to item i, and the lookups by
    // position further down depend on that.
    m_entries.emplace_back(new Entry{static_cast<int>(i), static_cast<int>(i), true, SharedPtr<Group>(group)});
  }
  if (count >= 2) {
    std::vector<Settings::SharedAttributeId> ignored;
    for (FeatureId const& feature : m_ignored) ignored.emplace_back(feature.Clone().release());
    std::list<unsigned int> pending;
    for (unsigned int i = 0; i < count; ++i) pending.push_back(i);
    while (!pending.empty()) {
      // The front is the lowest index left, so a group's first member is its lowest. For items A,
      // B, A, B, C the rounds start at 0, 1 and 4 and give the groups {0, 2}, {1, 3} and {4}.
      unsigned int const first = pending.front();
      pending.pop_front();
      FeatureIdWithContext firstPath(*this);
      firstPath.PushListOfValuesItemId(ListOfValuesItemId(first));
      for (auto other = pending.begin(); other != pending.end();) {
        FeatureIdWithContext otherPath(*this);
        otherPath.PushListOfValuesItemId(ListOfValuesItemId(*other));
        if (!settings.AreSettingValuesEqual(firstPath, otherPath, ignored)) {
          ++other;
          continue;
        }
        Entry& joining = *m_entries[*other].Get();
        m_entries[first].Get()->m_group.Get()->m_members.push_back(*other);
        // Replacing the pointer drops the entry's own one-item group. Erasing the index afterwards
        // keeps the item from joining a second group.
        joining.m_group = m_entries[first].Get()->m_group;
        other = pending.erase(other);
      }
    }
  }
  m_bComputed = true;
}

void ListItemCountTracker::GetItemIndices(std::vector<int>& indices) const {
  indices.clear();
  std::set<int> collected;
  for (auto const& shared : m_entries) {
    Entry const& entry = *shared.Get();
    if (entry.m_bFresh || entry.m_iCurrentIndex == -1) continue;
    Group const& group = *entry.m_group.Get();
    Entry const& first = *m_entries[group.m_members.front()].Get();
    if (&first == &entry || !first.m_bFresh) collected.insert(first.m_iCurrentIndex);
  }
  indices.assign(collected.begin(), collected.end());
}
