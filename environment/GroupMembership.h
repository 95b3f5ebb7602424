// GroupMembership: whether the thread's user belongs to any of a list of Windows groups named by
// the administrator, with the groups' SIDs resolved by the local account lookup.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"

/// One group of the list: its name (trimmed, upper-cased), its SID once resolved, and whether
/// the name failed to resolve (it is skipped from then on).
struct GroupSidEntry {
  CXString name;
  ByteBuffer sid;
  bool lookupFailed = false;
};

/// Used by one thread; resolved SIDs and failure marks stay in the object.
class GroupMembership {
 public:
  /// The CRC seed of the "Groups" cache, shared by writer and reader.
  static constexpr std::uint32_t kCacheSeed = 0x47525053u;

  GroupMembership();
  virtual ~GroupMembership() = default;

  /// Replaces the groups with the names of `list` (split at "," and ";"); the number of groups.
  std::int32_t SetGroupList(CXString const& list);
  /// The SID of a group name (not of a user or computer account) into `sid`; from the cache
  /// when it holds one, else from the account lookup, written to the cache when asked.
  bool LookupGroupSidFromName(CXString const& name, ByteBuffer& sid, bool writeToCache);
  /// 1 when the thread's effective token is a member of one of the groups, else 0; raises
  /// ExceptionGroupMembershipFailure when the membership test itself fails.
  std::int32_t IsUserInGroup();

 private:
  bool ReadSidFromCache(CXString const& name, ByteBuffer& sid);
  void WriteSidToCache(CXString const& name, ByteBuffer const& sid);

  CXString m_cacheName;
  std::vector<GroupSidEntry> m_groups;
};
