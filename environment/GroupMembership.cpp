// GroupMembership: the group list, SID resolution through the account lookup and a cache that
// only administrators write, and the membership test against the thread's effective token.
#include "GroupMembership.h"

#include "DataCache.h"
#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"

namespace {

bool IsSeparator(WCHAR c) { return c == u',' || c == u';'; }

// The cache lives in the machine's hive: a SID read from it grants membership, so it must not be
// data that the user can write.
DataCache OpenCache(CXString const& name) {
  return DataCache(HKEY_LOCAL_MACHINE, name, GroupMembership::kCacheSeed, true);
}

}  // namespace

GroupMembership::GroupMembership() : m_cacheName(u"Groups") {}

std::int32_t GroupMembership::SetGroupList(CXString const& list) {
  m_groups.clear();
  int length = list.GetLength();
  int p = 0;
  while (p < length) {
    while (p < length && IsSeparator(list[p])) ++p;
    if (p >= length) break;
    int start = p;
    while (p < length && !IsSeparator(list[p])) ++p;
    GroupSidEntry entry;
    entry.name = list.Mid(start, p - start);
    entry.name.TrimLeft();
    entry.name.TrimRight();
    entry.name.MakeUpper();
    m_groups.push_back(entry);
  }
  return static_cast<std::int32_t>(m_groups.size());
}

bool GroupMembership::ReadSidFromCache(CXString const& name, ByteBuffer& sid) {
  sid.clear();
  try {
    DataCache cache = OpenCache(m_cacheName);
    ByteBuffer value;
    cache.GetCachedBytesValue(name, value);
    if (value.empty()) return false;
    unsigned char* position = value.data();
    unsigned int remaining = static_cast<unsigned int>(value.size());
    CXString stored = ByteBuffer::WalkBufferToGetCountedString(position, remaining);
    LONG size = ByteBuffer::WalkBufferToGetLong(position, remaining);
    if (size <= 0 || static_cast<unsigned int>(size) > remaining || stored.Compare(name) != 0) return false;
    sid.setWithLpbyte(position, static_cast<DWORD>(size));
    if (!IsValidSid(sid.data()) || GetLengthSid(sid.data()) != sid.size()) {
      sid.clear();
      return false;
    }
    return true;
  } catch (...) {
    sid.clear();
    return false;  // a damaged value: fall back to the account lookup
  }
}

void GroupMembership::WriteSidToCache(CXString const& name, ByteBuffer const& sid) {
  try {
    ByteBuffer value = ByteBuffer::createCountedStringFormatFromString(name);
    LONG size = static_cast<LONG>(sid.size());
    value.appendLpbyte(reinterpret_cast<unsigned char const*>(&size), sizeof size);
    value.appendLpbyte(sid.data(), static_cast<DWORD>(sid.size()));
    OpenCache(m_cacheName).SetCachedValue(name, value, false);
  } catch (...) {
    // Without a cache the next lookup asks the account database again.
  }
}

bool GroupMembership::LookupGroupSidFromName(CXString const& name, ByteBuffer& sid, bool writeToCache) {
  sid.clear();
  if (name.IsEmpty()) return false;
  if (ReadSidFromCache(name, sid)) return true;

  DWORD sidSize = 0, domainSize = 0;
  SID_NAME_USE use = SidTypeUnknown;
  if (LookupAccountNameW(nullptr, name, nullptr, &sidSize, nullptr, &domainSize, &use) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || sidSize == 0)
    return false;
  ByteBuffer buffer(sidSize, 0);
  std::vector<WCHAR> domain(domainSize + 1, 0);
  if (!LookupAccountNameW(nullptr, name, buffer.data(), &sidSize, domain.data(), &domainSize, &use) ||
      use == SidTypeUser || use == SidTypeDeletedAccount || use == SidTypeInvalid || use == SidTypeComputer) {
    sid.clear();
    return false;
  }
  buffer.resize(sidSize);
  sid = buffer;
  if (writeToCache && !sid.empty()) WriteSidToCache(name, sid);
  return true;
}

std::int32_t GroupMembership::IsUserInGroup() {
  for (GroupSidEntry& entry : m_groups) {
    if (entry.lookupFailed) continue;
    if (entry.sid.empty() && !LookupGroupSidFromName(entry.name, entry.sid, false)) {
      entry.lookupFailed = true;
      continue;
    }
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, entry.sid.data(), &member))
      TLM_THROW_EXCEPTION(ExceptionGroupMembershipFailure, u"GroupMembership::IsUserInGroup", u"");
    if (member) return 1;
  }
  return 0;
}
