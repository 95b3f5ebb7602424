// SetOfSettingIds: insertion with shared or copied members, removal, iteration with rewriting
// operators, and the parent-list item fix-up of every member.
#include "SetOfSettingIds.h"

#include <algorithm>
#include <iterator>

SetOfSettingIds::SetOfSettingIds() = default;

SetOfSettingIds::SetOfSettingIds(SetOfSettingIds const& other) { InsertCopyOfSettings(other); }

SetOfSettingIds& SetOfSettingIds::operator=(SetOfSettingIds const& other) {
  if (this == &other) return *this;
  m_members.clear();
  InsertCopyOfSettings(other);
  return *this;
}

SetOfSettingIds::~SetOfSettingIds() = default;

bool SetOfSettingIds::Contains(SettingIdWithContext const& path) const { return m_members.find(path) != m_members.end(); }

void SetOfSettingIds::InsertSetting(SharedPath const& path) {
  if (!path.Get()) return;
  m_members.insert(path);
}

void SetOfSettingIds::InsertSetting(SettingIdWithContext const& path) {
  if (Contains(path)) return;
  m_members.insert(path.SharedClone());
}

void SetOfSettingIds::InsertSettings(SetOfSettingIds const& other) {
  if (&other == this) return;
  if (m_members.empty()) {
    // Into an empty set the other's members go as a copy of its table: no member is hashed
    // or compared again.
    m_members = other.m_members;
    return;
  }
  for (SharedPath const& member : other.m_members) m_members.insert(member);
}

void SetOfSettingIds::InsertCopyOfSettings(SetOfSettingIds const& other) {
  if (&other == this) return;
  if (m_members.empty()) {
    // The members of a set are distinct already: into an empty set their copies go without
    // looking each up first, into a table sized once.
    m_members.reserve(other.m_members.size());
    for (SharedPath const& member : other.m_members) m_members.insert(member.Get()->SharedClone());
    return;
  }
  for (SharedPath const& member : other.m_members) InsertSetting(*member.Get());
}

void SetOfSettingIds::InsertSettingsAndSyncSource(SetOfSettingIds& other) {
  if (&other == this) return;
  // Sized once for all the new members, not rehashed as they arrive.
  m_members.reserve(m_members.size() + other.m_members.size());
  bool allNew = true;
  for (SharedPath const& member : other.m_members) allNew = m_members.insert(member).second && allNew;
  // Usually every path is new here: both sets then share every object already.
  if (allNew) return;
  MemberSet synced;
  synced.reserve(other.m_members.size());
  // Either the member itself or this set's equal object: both sets now share one.
  for (SharedPath const& member : other.m_members) synced.insert(*m_members.find(member));
  other.m_members.swap(synced);
}

void SetOfSettingIds::InsertSettingAndSyncSource(SharedPath& path) {
  auto inserted = m_members.insert(path);
  if (!inserted.second) path = *inserted.first;
}

void SetOfSettingIds::InsertSettings(std::vector<SharedPath> const& paths) {
  for (SharedPath const& path : paths) InsertSetting(path);
}

bool SetOfSettingIds::RemoveSetting(SettingIdWithContext const& path) {
  auto found = m_members.find(path);
  if (found == m_members.end()) return false;
  m_members.erase(found);
  return true;
}

void SetOfSettingIds::RemoveEachThatStartsWith(SettingIdWithContext const& prefix) {
  for (auto member = m_members.begin(); member != m_members.end();) {
    member = member->Get()->StartsWith(prefix) ? m_members.erase(member) : std::next(member);
  }
}

void SetOfSettingIds::RemoveSettingsIfInThisSet(SetOfSettingIds const& other) {
  if (&other == this) {
    m_members.clear();
    return;
  }
  for (SharedPath const& member : other.m_members) RemoveSetting(*member.Get());
}

void SetOfSettingIds::RemoveSettingsIfInThisSet(std::vector<SharedPath> const& paths) {
  for (SharedPath const& path : paths) RemoveSetting(*path.Get());
}

void SetOfSettingIds::RemoveUnsharedIds() {
  for (auto member = m_members.begin(); member != m_members.end();) {
    member = member->IsUnshared() ? m_members.erase(member) : std::next(member);
  }
}

bool SetOfSettingIds::NeedsParentListOfValuesItemIds() const {
  return std::any_of(m_members.begin(), m_members.end(),
                     [](SharedPath const& member) { return member.Get()->NeedsParentListOfValuesItemIds(); });
}

bool SetOfSettingIds::EnsureParentListOfValuesHaveItemIds() {
  // Usually no path lacks an item id: the set is then left as it is, not rebuilt.
  if (!NeedsParentListOfValuesItemIds()) return true;
  bool noneNeeded = true;
  MemberSet fixed;
  fixed.reserve(m_members.size());
  // The path objects change in place: they leave the hashed set before, and join the new one after.
  while (!m_members.empty()) {
    auto node = m_members.extract(m_members.begin());
    SharedPath member = node.value();
    node = MemberSet::node_type();
    if (!member.Get()->EnsureParentListOfValuesHaveItemIds()) noneNeeded = false;
    fixed.insert(member);
  }
  m_members.swap(fixed);
  return noneNeeded;
}

void SetOfSettingIds::ForEach(SettingIdWithContextOperator const& op) const {
  for (SharedPath const& member : m_members) op(member);
}

void SetOfSettingIds::ForEach(SettingIdWithContextOperator const& op, SetOfSettingIds& destination) {
  if (&destination == this) return;
  for (auto member = m_members.begin(); member != m_members.end();) {
    SharedPath copy = *member;
    if (op(copy)) {
      member = m_members.erase(member);
      destination.InsertSetting(copy);
    } else {
      ++member;
    }
  }
}

void SetOfSettingIds::ForEachConditionallyRemove(SettingIdWithContextOperator const& op) {
  for (auto member = m_members.begin(); member != m_members.end();) {
    // The operator sees the member's own pointer; the set keeps a copy so the element stays intact.
    SharedPath own = *member;
    member = op(own) ? m_members.erase(member) : std::next(member);
  }
}

void SetOfSettingIds::PopulateVector(std::vector<SharedPath>& paths) const {
  paths.clear();
  paths.reserve(m_members.size());
  for (SharedPath const& member : m_members) paths.push_back(member);
}

void SetOfSettingIds::PopulateVector(std::vector<SharedConstPath>& paths) const {
  paths.clear();
  paths.reserve(m_members.size());
  for (SharedPath const& member : m_members) paths.emplace_back(member, SharedPtrStaticCast);
}

void SetOfSettingIds::PopulateVectorWithCopies(std::vector<SharedPath>& paths) const {
  paths.clear();
  paths.reserve(m_members.size());
  for (SharedPath const& member : m_members) paths.push_back(member.Get()->SharedClone());
}
