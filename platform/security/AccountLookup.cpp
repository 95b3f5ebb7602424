// Account lookups of the Win32 interface: LookupAccountSidW and LookupAccountNameW over the
// user database and the well-known accounts, with the Windows size protocol.
#include <cstring>

#include "security/Accounts.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace {

// Copies a text and its terminator when the room (in characters, terminator counted) suffices.
bool Fits(const std::u16string& text, LPWSTR buffer, DWORD room) {
  return buffer && room > text.size();
}

void CopyText(const std::u16string& text, LPWSTR buffer) {
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
}

}  // namespace

BOOL LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName, LPWSTR ReferencedDomainName,
                       LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse) {
  if (!cchName || !cchReferencedDomainName || !peUse) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SidBytes sid = CopySidBytes(Sid);
  if (sid.empty()) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  if (!IsLocalSystemName(lpSystemName)) {
    SetLastError(ERROR_NONE_MAPPED);  // no other machine is reachable
    return FALSE;
  }
  auto account = FindAccountBySid(sid);
  if (!account) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  bool nameFits = Fits(account->name, Name, *cchName);
  bool domainFits = Fits(account->domain, ReferencedDomainName, *cchReferencedDomainName);
  if (!nameFits || !domainFits) {
    *cchName = static_cast<DWORD>(account->name.size() + 1);
    *cchReferencedDomainName = static_cast<DWORD>(account->domain.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CopyText(account->name, Name);
  CopyText(account->domain, ReferencedDomainName);
  *cchName = static_cast<DWORD>(account->name.size());
  *cchReferencedDomainName = static_cast<DWORD>(account->domain.size());
  *peUse = account->use;
  return TRUE;
}

BOOL LookupAccountNameW(LPCWSTR lpSystemName, LPCWSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                        LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse) {
  if (!lpAccountName || !cbSid || !cchReferencedDomainName || !peUse) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsLocalSystemName(lpSystemName)) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  auto account = FindAccountByName(View16(lpAccountName));
  if (!account) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  bool sidFits = Sid && *cbSid >= account->sid.size();
  bool domainFits = Fits(account->domain, ReferencedDomainName, *cchReferencedDomainName);
  if (!sidFits || !domainFits) {
    *cbSid = static_cast<DWORD>(account->sid.size());
    *cchReferencedDomainName = static_cast<DWORD>(account->domain.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(Sid, account->sid.data(), account->sid.size());
  CopyText(account->domain, ReferencedDomainName);
  *cbSid = static_cast<DWORD>(account->sid.size());
  *cchReferencedDomainName = static_cast<DWORD>(account->domain.size());
  *peUse = account->use;
  return TRUE;
}
