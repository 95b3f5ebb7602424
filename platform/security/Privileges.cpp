// The privileges of Windows by name and LUID, the fixed lists that tokens start with, and
// LookupPrivilegeValueW.
#include "security/Privileges.h"

#include "security/Accounts.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

struct Privilege {
  const char16_t* name;
  DWORD luid;
  TokenRank minimum;       // the lowest rank whose tokens hold it
  DWORD standardState;     // its attributes in a new token
};

constexpr DWORD kOn = SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT;

// LUIDs are the fixed numbers Windows gives its privileges.
constexpr Privilege kPrivileges[] = {
    {u"SeCreateTokenPrivilege", 2, TokenRank::System, kOn},
    {u"SeAssignPrimaryTokenPrivilege", 3, TokenRank::System, 0},
    {u"SeLockMemoryPrivilege", 4, TokenRank::System, kOn},
    {u"SeIncreaseQuotaPrivilege", 5, TokenRank::Administrator, 0},
    {u"SeMachineAccountPrivilege", 6, TokenRank::System, 0},
    {u"SeTcbPrivilege", 7, TokenRank::System, kOn},
    {u"SeSecurityPrivilege", 8, TokenRank::Administrator, 0},
    {u"SeTakeOwnershipPrivilege", 9, TokenRank::Administrator, 0},
    {u"SeLoadDriverPrivilege", 10, TokenRank::Administrator, 0},
    {u"SeSystemProfilePrivilege", 11, TokenRank::Administrator, 0},
    {u"SeSystemtimePrivilege", 12, TokenRank::Administrator, 0},
    {u"SeProfileSingleProcessPrivilege", 13, TokenRank::Administrator, 0},
    {u"SeIncreaseBasePriorityPrivilege", 14, TokenRank::Administrator, 0},
    {u"SeCreatePagefilePrivilege", 15, TokenRank::Administrator, 0},
    {u"SeCreatePermanentPrivilege", 16, TokenRank::System, kOn},
    {u"SeBackupPrivilege", 17, TokenRank::Administrator, 0},
    {u"SeRestorePrivilege", 18, TokenRank::Administrator, 0},
    {u"SeShutdownPrivilege", 19, TokenRank::Standard, 0},
    {u"SeDebugPrivilege", 20, TokenRank::Administrator, 0},
    {u"SeAuditPrivilege", 21, TokenRank::System, kOn},
    {u"SeSystemEnvironmentPrivilege", 22, TokenRank::Administrator, 0},
    {u"SeChangeNotifyPrivilege", 23, TokenRank::Standard, kOn},
    {u"SeRemoteShutdownPrivilege", 24, TokenRank::Administrator, 0},
    {u"SeUndockPrivilege", 25, TokenRank::Standard, 0},
    {u"SeSyncAgentPrivilege", 26, TokenRank::System, 0},
    {u"SeEnableDelegationPrivilege", 27, TokenRank::System, 0},
    {u"SeManageVolumePrivilege", 28, TokenRank::Administrator, 0},
    {u"SeImpersonatePrivilege", 29, TokenRank::Administrator, kOn},
    {u"SeCreateGlobalPrivilege", 30, TokenRank::Administrator, kOn},
    {u"SeTrustedCredManAccessPrivilege", 31, TokenRank::System, 0},
    {u"SeRelabelPrivilege", 32, TokenRank::System, 0},
    {u"SeIncreaseWorkingSetPrivilege", 33, TokenRank::Standard, 0},
    {u"SeTimeZonePrivilege", 34, TokenRank::Standard, 0},
    {u"SeCreateSymbolicLinkPrivilege", 35, TokenRank::Administrator, 0},
    {u"SeDelegateSessionUserImpersonatePrivilege", 36, TokenRank::Administrator, 0},
};

}  // namespace

std::optional<DWORD> PrivilegeLuid(std::u16string_view name) {
  for (const auto& p : kPrivileges)
    if (EqualsNoCase(name, p.name)) return p.luid;
  return std::nullopt;
}

std::vector<LUID_AND_ATTRIBUTES> StartingPrivileges(TokenRank rank) {
  std::vector<LUID_AND_ATTRIBUTES> list;
  for (const auto& p : kPrivileges)
    if (static_cast<int>(p.minimum) <= static_cast<int>(rank)) list.push_back({{p.luid, 0}, p.standardState});
  return list;
}

}  // namespace tlm::platform

using namespace tlm::platform;

BOOL LookupPrivilegeValueW(LPCWSTR lpSystemName, LPCWSTR lpName, PLUID lpLuid) {
  if (!lpName || !lpLuid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsLocalSystemName(lpSystemName)) {
    SetLastError(ERROR_NO_SUCH_DOMAIN);  // only the local system is known
    return FALSE;
  }
  auto luid = PrivilegeLuid(View16(lpName));
  if (!luid) {
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  *lpLuid = LUID{*luid, 0};
  return TRUE;
}
