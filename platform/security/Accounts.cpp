// Accounts behind SIDs: the users and groups of the system's user database (NSS) and the
// well-known accounts of Windows.
#include "security/Accounts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

struct WellKnown {
  SidBytes (*sid)();
  const char16_t* name;
  const char16_t* domain;
  SID_NAME_USE use;
};

SidBytes LocalServiceSid() { return MakeSid(5, {SECURITY_LOCAL_SERVICE_RID}); }
SidBytes NetworkServiceSid() { return MakeSid(5, {SECURITY_NETWORK_SERVICE_RID}); }
SidBytes MediumLabel() { return IntegritySid(SECURITY_MANDATORY_MEDIUM_RID); }
SidBytes HighLabel() { return IntegritySid(SECURITY_MANDATORY_HIGH_RID); }
SidBytes SystemLabel() { return IntegritySid(SECURITY_MANDATORY_SYSTEM_RID); }
SidBytes LowLabel() { return IntegritySid(SECURITY_MANDATORY_LOW_RID); }

constexpr WellKnown kWellKnown[] = {
    {EveryoneSid, u"Everyone", u"", SidTypeWellKnownGroup},
    {AdministratorsSid, u"Administrators", u"BUILTIN", SidTypeAlias},
    {UsersSid, u"Users", u"BUILTIN", SidTypeAlias},
    {SystemSid, u"SYSTEM", u"NT AUTHORITY", SidTypeWellKnownGroup},
    {LocalServiceSid, u"LOCAL SERVICE", u"NT AUTHORITY", SidTypeWellKnownGroup},
    {NetworkServiceSid, u"NETWORK SERVICE", u"NT AUTHORITY", SidTypeWellKnownGroup},
    {AuthenticatedUsersSid, u"Authenticated Users", u"NT AUTHORITY", SidTypeWellKnownGroup},
    {InteractiveSid, u"INTERACTIVE", u"NT AUTHORITY", SidTypeWellKnownGroup},
    {LowLabel, u"Low Mandatory Level", u"Mandatory Label", SidTypeLabel},
    {MediumLabel, u"Medium Mandatory Level", u"Mandatory Label", SidTypeLabel},
    {HighLabel, u"High Mandatory Level", u"Mandatory Label", SidTypeLabel},
    {SystemLabel, u"System Mandatory Level", u"Mandatory Label", SidTypeLabel},
};

std::vector<char> NssBuffer() {
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  return std::vector<char>(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
}

// Calls one of the *_r lookups, growing the buffer while it is too small.
template <class Entry, class Lookup>
std::optional<Entry> Nss(Lookup lookup, std::vector<char>& buffer) {
  Entry entry{};
  Entry* found = nullptr;
  int result;
  while ((result = lookup(&entry, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < (1u << 24))
    buffer.resize(buffer.size() * 2);
  if (result != 0 || !found) return std::nullopt;
  return entry;
}

std::optional<Account> UserAccount(const std::string& name, uid_t uid) {
  return Account{UnixUserSid(uid), Utf8ToUtf16(name), LocalDomainName(), SidTypeUser};
}

std::optional<Account> UserByName(const std::string& name) {
  std::vector<char> buffer = NssBuffer();
  auto pw = Nss<passwd>(
      [&](passwd* e, char* b, std::size_t n, passwd** f) { return getpwnam_r(name.c_str(), e, b, n, f); }, buffer);
  if (!pw) return std::nullopt;
  return UserAccount(pw->pw_name, pw->pw_uid);
}

std::optional<Account> GroupByName(const std::string& name) {
  std::vector<char> buffer = NssBuffer();
  auto gr = Nss<group>(
      [&](group* e, char* b, std::size_t n, group** f) { return getgrnam_r(name.c_str(), e, b, n, f); }, buffer);
  if (!gr) return std::nullopt;
  return Account{UnixGroupSid(gr->gr_gid), Utf8ToUtf16(gr->gr_name), LocalDomainName(), SidTypeGroup};
}

std::optional<Account> GroupById(gid_t gid) {
  std::vector<char> buffer = NssBuffer();
  auto gr = Nss<group>([&](group* e, char* b, std::size_t n, group** f) { return getgrgid_r(gid, e, b, n, f); },
                       buffer);
  if (!gr) return std::nullopt;
  return Account{UnixGroupSid(gid), Utf8ToUtf16(gr->gr_name), LocalDomainName(), SidTypeGroup};
}

std::optional<Account> NssByName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (auto user = UserByName(name)) return user;
  if (auto group = GroupByName(name)) return group;
  // Windows names ignore case; Linux names are mostly lower-case.
  std::string lower = Utf16ToUtf8(Downcase(Utf8ToUtf16(name)));
  if (lower == name) return std::nullopt;
  if (auto user = UserByName(lower)) return user;
  return GroupByName(lower);
}

std::vector<std::string> AdministratorGroupNames() {
  std::string list = HostProfile::Get("security", "administrators_group", "sudo,wheel");
  std::vector<std::string> names;
  std::string current;
  for (char c : list + ",") {
    if (c == ',' || c == ';') {
      if (!current.empty()) names.push_back(current);
      current.clear();
    } else if (c != ' ' && c != '\t') {
      current += c;
    }
  }
  return names;
}

}  // namespace

std::u16string LocalDomainName() { return Utf8ToUtf16(HostProfile::Get("system", "computer_name", "TLMHOST")); }

bool IsLocalSystemName(const char16_t* name) {
  std::u16string_view text = View16(name);
  if (text.size() > 2 && text.substr(0, 2) == u"\\\\") text.remove_prefix(2);
  return text.empty() || text == u"." || EqualsNoCase(text, LocalDomainName());
}

std::optional<Account> FindAccountBySid(const SidBytes& sid) {
  for (const auto& w : kWellKnown)
    if (w.sid() == sid) return Account{sid, w.name, w.domain, w.use};
  if (auto uid = UnixUserOf(sid)) {
    if (auto user = UnixUserById(*uid)) return UserAccount(user->name, user->uid);
    return std::nullopt;
  }
  if (auto gid = UnixGroupOf(sid)) return GroupById(*gid);
  return std::nullopt;
}

std::optional<Account> FindAccountByName(std::u16string_view name) {
  std::u16string_view domain;
  bool qualified = false;
  if (auto slash = name.find(u'\\'); slash != std::u16string_view::npos) {
    domain = name.substr(0, slash);
    name = name.substr(slash + 1);
    qualified = true;
  }
  if (name.empty()) return std::nullopt;
  for (const auto& w : kWellKnown) {
    if (!EqualsNoCase(name, w.name)) continue;
    if (qualified && !EqualsNoCase(domain, w.domain)) continue;
    return Account{w.sid(), w.name, w.domain, w.use};
  }
  if (qualified && !EqualsNoCase(domain, LocalDomainName()) && domain != u".") return std::nullopt;
  return NssByName(Utf16ToUtf8(name));
}

std::optional<UnixUser> UnixUserById(uid_t uid) {
  std::vector<char> buffer = NssBuffer();
  auto pw = Nss<passwd>([&](passwd* e, char* b, std::size_t n, passwd** f) { return getpwuid_r(uid, e, b, n, f); },
                        buffer);
  if (!pw) return std::nullopt;
  return UnixUser{pw->pw_uid, pw->pw_gid, pw->pw_name ? pw->pw_name : ""};
}

std::vector<gid_t> UnixGroupsOf(const UnixUser& user) {
  std::vector<gid_t> groups(32);
  for (;;) {
    int room = static_cast<int>(groups.size()), count = room;
    if (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      break;
    }
    if (room >= 65536) break;  // keep what fitted
    groups.resize(static_cast<std::size_t>(count > room ? count : room * 2));
  }
  auto primary = std::find(groups.begin(), groups.end(), user.gid);
  if (primary == groups.end())
    groups.insert(groups.begin(), user.gid);
  else
    std::rotate(groups.begin(), primary, primary + 1);
  return groups;
}

bool IsAdministrator(uid_t uid, const std::vector<gid_t>& groups) {
  if (uid == 0) return true;
  for (const auto& name : AdministratorGroupNames()) {
    auto group = GroupByName(name);
    if (!group) continue;
    auto gid = UnixGroupOf(group->sid);
    if (gid && std::find(groups.begin(), groups.end(), *gid) != groups.end()) return true;
  }
  return false;
}

}  // namespace tlm::platform
