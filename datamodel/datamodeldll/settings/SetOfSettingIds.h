// SetOfSettingIds: an unordered set of shared setting paths, hashed by the path checksum; the
// settings touched by a change, the lists to re-index, the settings to reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "PathSetNodeAllocator.h"
#include "SettingIdWithContext.h"
#include "SettingIdWithContextOperator.h"
#include "SharedPathHash.h"
#include "SharedPtr.h"

/// Members are shared with whoever inserted them; two paths with equal elements are one member.
class SetOfSettingIds {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;
  using SharedConstPath = SharedPtr<SettingIdWithContext const, SharedPtrCompare<SettingIdWithContext>>;

  SetOfSettingIds();
  /// Deep copies of the other's members.
  SetOfSettingIds(SetOfSettingIds const& other);
  SetOfSettingIds& operator=(SetOfSettingIds const& other);
  ~SetOfSettingIds();

  bool IsEmpty() const { return m_members.empty(); }
  std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_members.size()); }
  /// Looks `path` up without copying it.
  bool Contains(SettingIdWithContext const& path) const;
  /// Sizes the table for `count` members at once, so that inserting them never rehashes.
  void Reserve(std::size_t count) { m_members.reserve(count); }
  /// Exchanges the members of the two sets, the same shared objects, without copying a table.
  void Swap(SetOfSettingIds& other) noexcept { m_members.swap(other.m_members); }

  /// Inserts the shared pointer itself; nothing when an equal path is a member.
  void InsertSetting(SharedPath const& path);
  /// Inserts an owned clone of `path`.
  void InsertSetting(SettingIdWithContext const& path);
  /// Inserts the other set's shared pointers.
  void InsertSettings(SetOfSettingIds const& other);
  /// Inserts a clone of each of the other set's members.
  void InsertCopyOfSettings(SetOfSettingIds const& other);
  /// As InsertSettings; where a path is already a member, the other set is changed to share
  /// this set's object.
  void InsertSettingsAndSyncSource(SetOfSettingIds& other);
  /// The same for one path: where it is already a member, `path` becomes this set's object.
  void InsertSettingAndSyncSource(SharedPath& path);
  /// Inserts the vector's shared pointers.
  void InsertSettings(std::vector<SharedPath> const& paths);

  /// True when an equal member was removed.
  bool RemoveSetting(SettingIdWithContext const& path);
  /// Removes every member that starts with `prefix` (the prefix itself too).
  void RemoveEachThatStartsWith(SettingIdWithContext const& prefix);
  void RemoveSettingsIfInThisSet(SetOfSettingIds const& other);
  void RemoveSettingsIfInThisSet(std::vector<SharedPath> const& paths);
  /// Removes the members that no other holder shares.
  void RemoveUnsharedIds();
  /// Gives every member's inner lists of values an item id, in place; members that become
  /// equal collapse. True when none needed one.
  bool EnsureParentListOfValuesHaveItemIds();
  /// Whether EnsureParentListOfValuesHaveItemIds would give any member an item id.
  bool NeedsParentListOfValuesItemIds() const;

  /// Calls the operator's read-only form on every member.
  void ForEach(SettingIdWithContextOperator const& op) const;
  /// Calls the operator's rewriting form on a copy of each member's pointer; a member it
  /// answers true for moves, possibly replaced, into `destination`. Nothing when the
  /// destination is this set.
  void ForEach(SettingIdWithContextOperator const& op, SetOfSettingIds& destination);
  /// Removes the members for which the rewriting form answers true.
  void ForEachConditionallyRemove(SettingIdWithContextOperator const& op);

  void PopulateVector(std::vector<SharedPath>& paths) const;
  void PopulateVector(std::vector<SharedConstPath>& paths) const;
  /// Owned clones of the members, distinct as the members are.
  void PopulateVectorWithCopies(std::vector<SharedPath>& paths) const;
  void Dump(bool) const {}

 private:
  // The nodes come from the thread's kept ones: the gathered sets of a large change make and
  // free thousands of them at a time.
  using MemberSet =
      std::unordered_set<SharedPath, SharedPathHash, SharedPathEqual, PathSetNodeAllocator<SharedPath>>;

  MemberSet m_members;
};
