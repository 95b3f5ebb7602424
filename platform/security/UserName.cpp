// The name of the user the calling thread acts for: GetUserNameW, GetUserNameExW, IsUserAnAdmin.
#include "security/Accounts.h"
#include "security/Token.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"

using namespace tlm::platform;

BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = CurrentUserName();
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!lpBuffer || *pcbBuffer < needed) {
    *pcbBuffer = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  name.copy(lpBuffer, name.size());
  lpBuffer[name.size()] = 0;
  *pcbBuffer = needed;
  return TRUE;
}

BOOL GetUserNameExW(EXTENDED_NAME_FORMAT NameFormat, LPWSTR lpNameBuffer, PULONG nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (NameFormat != NameSamCompatible) {
    SetLastError(ERROR_NONE_MAPPED);  // a machine outside a domain has no other names
    return FALSE;
  }
  std::u16string domain = LocalDomainName();
  if (auto sid = ParseSidText(CurrentUserSid())) {
    if (auto account = FindAccountBySid(*sid); account && !account->domain.empty()) domain = account->domain;
  }
  std::u16string name = domain + u"\\" + CurrentUserName();
  if (!lpNameBuffer || *nSize <= name.size()) {
    *nSize = static_cast<ULONG>(name.size() + 1);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  name.copy(lpNameBuffer, name.size());
  lpNameBuffer[name.size()] = 0;
  *nSize = static_cast<ULONG>(name.size());
  return TRUE;
}

BOOL IsUserAnAdmin() { return EffectiveToken()->Holds(AdministratorsSid()) ? TRUE : FALSE; }
