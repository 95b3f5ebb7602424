// Access tokens: building them for users, the process's own token, the thread's impersonation
// token, and the handles through which the Win32 calls reach them.
#include "security/Token.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "security/Accounts.h"
#include "system/ProcFile.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
constexpr DWORD kLabel = SE_GROUP_INTEGRITY | SE_GROUP_INTEGRITY_ENABLED;

thread_local std::shared_ptr<Token> t_threadToken;

ACCESS_MASK MapTokenAccess(ACCESS_MASK access) {
  if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= TOKEN_ALL_ACCESS;
  if (access & GENERIC_READ) access |= TOKEN_READ;
  if (access & GENERIC_WRITE) access |= TOKEN_WRITE;
  if (access & GENERIC_EXECUTE) access |= TOKEN_EXECUTE;
  return access & (TOKEN_ALL_ACCESS | ACCESS_SYSTEM_SECURITY);
}

// The uid, effective gid and groups of a process, from /proc/<pid>/status.
bool ReadProcessIds(pid_t pid, uid_t& uid, std::vector<gid_t>& groups) {
  std::istringstream in(ReadProcFile("/proc/" + std::to_string(pid) + "/status"));
  bool haveUid = false, haveGid = false;
  gid_t gid = 0;
  std::vector<gid_t> extra;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line.substr(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1));
    unsigned long real = 0, effective = 0;
    if (line.rfind("Uid:", 0) == 0 && (fields >> real >> effective)) {
      uid = static_cast<uid_t>(effective);
      haveUid = true;
    } else if (line.rfind("Gid:", 0) == 0 && (fields >> real >> effective)) {
      gid = static_cast<gid_t>(effective);
      haveGid = true;
    } else if (line.rfind("Groups:", 0) == 0) {
      for (unsigned long g; fields >> g;) extra.push_back(static_cast<gid_t>(g));
    }
  }
  if (!haveUid || !haveGid) return false;
  groups = {gid};
  for (gid_t g : extra)
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  return true;
}

std::vector<gid_t> CurrentGroups() {
  std::vector<gid_t> groups = {getegid()};
  int count = getgroups(0, nullptr);
  std::vector<gid_t> extra(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0 && getgroups(count, extra.data()) == count)
    for (gid_t g : extra)
      if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  return groups;
}

}  // namespace

std::shared_ptr<Token> Token::ForUnixUser(uid_t uid, const std::vector<gid_t>& groups, TOKEN_TYPE type,
                                          SECURITY_IMPERSONATION_LEVEL level) {
  std::shared_ptr<Token> token(new Token(UnixUserSid(uid), type, level));
  token->rank_ = IsAdministrator(uid, groups) ? TokenRank::Administrator : TokenRank::Standard;
  token->primaryGroup_ = groups.empty() ? UsersSid() : UnixGroupSid(groups.front());
  for (gid_t g : groups) token->groups_.push_back({UnixGroupSid(g), kEnabledGroup});
  token->groups_.push_back({EveryoneSid(), kEnabledGroup});
  if (token->Elevated()) token->groups_.push_back({AdministratorsSid(), kEnabledGroup | SE_GROUP_OWNER});
  token->groups_.push_back({UsersSid(), kEnabledGroup});
  token->groups_.push_back({InteractiveSid(), kEnabledGroup});
  token->FinishLogon();
  return token;
}

std::shared_ptr<Token> Token::ForSid(const SidBytes& user, TOKEN_TYPE type, SECURITY_IMPERSONATION_LEVEL level) {
  if (auto uid = UnixUserOf(user)) {
    if (auto entry = UnixUserById(*uid)) return ForUnixUser(*uid, UnixGroupsOf(*entry), type, level);
    return ForUnixUser(*uid, {}, type, level);
  }
  std::shared_ptr<Token> token(new Token(user, type, level));
  bool system = user == SystemSid();
  token->rank_ = system ? TokenRank::System : TokenRank::Standard;
  token->primaryGroup_ = system ? SystemSid() : UsersSid();
  if (system) token->groups_.push_back({AdministratorsSid(), kEnabledGroup | SE_GROUP_OWNER});
  token->groups_.push_back({EveryoneSid(), kEnabledGroup});
  if (!system) {
    token->groups_.push_back({UsersSid(), kEnabledGroup});
    token->groups_.push_back({InteractiveSid(), kEnabledGroup});
  }
  token->FinishLogon();
  return token;
}

void Token::FinishLogon() {
  groups_.push_back({AuthenticatedUsersSid(), kEnabledGroup});
  groups_.push_back({IntegritySid(IntegrityLevel()), kLabel});
  privileges_ = StartingPrivileges(rank_);
}

std::shared_ptr<Token> Token::Copy(TOKEN_TYPE type, SECURITY_IMPERSONATION_LEVEL level) const {
  std::shared_ptr<Token> copy(new Token(user_, type, level));
  copy->primaryGroup_ = primaryGroup_;
  copy->groups_ = groups_;
  copy->rank_ = rank_;
  copy->privileges_ = Privileges();
  return copy;
}

DWORD Token::IntegrityLevel() const {
  switch (rank_) {
    case TokenRank::System:
      return SECURITY_MANDATORY_SYSTEM_RID;
    case TokenRank::Administrator:
      return SECURITY_MANDATORY_HIGH_RID;
    default:
      return SECURITY_MANDATORY_MEDIUM_RID;
  }
}

bool Token::Holds(const SidBytes& sid) const {
  if (sid == user_) return true;
  return std::any_of(groups_.begin(), groups_.end(),
                     [&](const Group& g) { return g.sid == sid && (g.attributes & SE_GROUP_ENABLED); });
}

std::vector<LUID_AND_ATTRIBUTES> Token::Privileges() const {
  std::lock_guard<std::mutex> guard(lock_);
  return privileges_;
}

HANDLE InsertTokenHandle(std::shared_ptr<Token> token, ACCESS_MASK access) {
  HANDLE handle = HandleTable::Insert(std::make_shared<TokenHandle>(std::move(token), MapTokenAccess(access)));
  if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

std::shared_ptr<Token> TokenOfHandle(HANDLE handle, ACCESS_MASK rights) {
  auto entry = HandleTable::FindAs<TokenHandle>(handle);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((entry->Access() & rights) != rights) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return entry->Get();
}

std::shared_ptr<Token> ProcessToken() {
  struct Cache {
    std::mutex lock;
    uid_t uid = 0;
    gid_t gid = 0;
    std::uint64_t generation = 0;
    std::shared_ptr<Token> token;
  };
  static Cache* cache = new Cache;
  std::lock_guard<std::mutex> guard(cache->lock);
  // A new system root (another administrators setting) or a changed identity makes a new token.
  std::uint64_t generation = SystemRoot::Generation();
  if (!cache->token || cache->uid != geteuid() || cache->gid != getegid() || cache->generation != generation) {
    cache->uid = geteuid();
    cache->gid = getegid();
    cache->generation = generation;
    cache->token = Token::ForUnixUser(cache->uid, CurrentGroups(), TokenPrimary, SecurityAnonymous);
  }
  return cache->token;
}

std::shared_ptr<Token> TokenOfProcessId(pid_t pid) {
  if (pid == getpid()) return ProcessToken();
  uid_t uid = 0;
  std::vector<gid_t> groups;
  if (!ReadProcessIds(pid, uid, groups)) return nullptr;
  return Token::ForUnixUser(uid, groups, TokenPrimary, SecurityAnonymous);
}

std::shared_ptr<Token> ThreadToken() {
  std::optional<std::u16string> acting = ThreadActingUserSid();
  if (!acting) {
    t_threadToken.reset();
    return nullptr;
  }
  if (t_threadToken && SidText(t_threadToken->User()) == *acting) return t_threadToken;
  auto sid = ParseSidText(*acting);
  if (!sid) return nullptr;
  t_threadToken = Token::ForSid(*sid, TokenImpersonation, SecurityImpersonation);
  return t_threadToken;
}

std::shared_ptr<Token> EffectiveToken() {
  if (auto token = ThreadToken()) return token;
  return ProcessToken();
}

SidBytes EffectiveTokenUser() {
  // As ThreadToken() and ProcessToken() make their tokens: the user the thread acts for, when
  // that is a SID, else the process's effective user.
  if (std::optional<std::u16string> acting = ThreadActingUserSid())
    if (auto sid = ParseSidText(*acting)) return *sid;
  return UnixUserSid(geteuid());
}

void SetThreadTokenObject(std::shared_ptr<Token> token) {
  if (!token) {
    t_threadToken.reset();
    ClearThreadActingUser();
    return;
  }
  SetThreadActingUserSid(SidText(token->User()));
  t_threadToken = std::move(token);
}

}  // namespace tlm::platform
