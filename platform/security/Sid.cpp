// The SID calls of the Win32 interface: length, validity, comparison, copies, allocation and the
// conversions to and from the text form.
#include <cstring>

#include "security/SidBytes.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace {

// A LocalAlloc copy of bytes; null with the last error when memory is short.
void* LocalCopy(const void* data, std::size_t size) {
  void* block = LocalAlloc(LMEM_FIXED, size);
  if (block) std::memcpy(block, data, size);
  return block;
}

}  // namespace

DWORD GetLengthSid(PSID pSid) {
  if (!pSid) return 0;
  const auto* bytes = static_cast<const BYTE*>(pSid);
  return 8u + 4u * bytes[1];
}

BOOL IsValidSid(PSID pSid) { return ValidSidLength(pSid) ? TRUE : FALSE; }

BOOL EqualSid(PSID pSid1, PSID pSid2) {
  DWORD a = ValidSidLength(pSid1), b = ValidSidLength(pSid2);
  if (!a || !b) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return a == b && std::memcmp(pSid1, pSid2, a) == 0;
}

BOOL CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid) {
  DWORD length = ValidSidLength(pSourceSid);
  if (!length) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  if (!pDestinationSid || nDestinationSidLength < length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memmove(pDestinationSid, pSourceSid, length);
  return TRUE;
}

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                              DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                              DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid) {
  if (pSid) *pSid = nullptr;
  if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::uint64_t authority = 0;
  for (BYTE b : pIdentifierAuthority->Value) authority = (authority << 8) | b;
  const DWORD all[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                        nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
  SidBytes sid = MakeSid(authority, std::vector<DWORD>(all, all + nSubAuthorityCount));
  *pSid = LocalCopy(sid.data(), sid.size());
  if (!*pSid) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

PVOID FreeSid(PSID pSid) {
  LocalFree(pSid);
  return nullptr;
}

PDWORD GetSidSubAuthority(PSID pSid, DWORD nSubAuthority) {
  return &static_cast<SID*>(pSid)->SubAuthority[0] + nSubAuthority;
}

PUCHAR GetSidSubAuthorityCount(PSID pSid) { return &static_cast<SID*>(pSid)->SubAuthorityCount; }

BOOL ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid) {
  if (StringSid) *StringSid = nullptr;
  if (!StringSid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SidBytes sid = CopySidBytes(Sid);
  if (sid.empty()) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  std::u16string text = SidText(sid);
  *StringSid = static_cast<LPWSTR>(LocalCopy(text.c_str(), (text.size() + 1) * sizeof(WCHAR)));
  if (!*StringSid) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

BOOL ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid) {
  if (Sid) *Sid = nullptr;
  if (!StringSid || !Sid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto sid = ParseSidText(View16(StringSid));
  if (!sid) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  *Sid = LocalCopy(sid->data(), sid->size());
  if (!*Sid) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}
