// Security descriptors and access lists in the Windows binary layout, as callers prepare them for
// named objects (a mutex that every user may wait on, for example).
#include <cstring>

#include "security/SidBytes.h"
#include "tlmwin/errors.h"
#include "tlmwin/security.h"

using namespace tlm::platform;

namespace {

constexpr std::size_t kAceHead = offsetof(ACCESS_ALLOWED_ACE, SidStart);

// The bytes the entries of a list use (its header included); 0 when an entry runs past the end.
std::size_t UsedBytes(const ACL& acl) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&acl);
  std::size_t used = sizeof(ACL);
  for (WORD i = 0; i < acl.AceCount; ++i) {
    if (used + sizeof(ACE_HEADER) > acl.AclSize) return 0;
    ACE_HEADER header;
    std::memcpy(&header, bytes + used, sizeof header);
    if (header.AceSize < sizeof(ACE_HEADER) || used + header.AceSize > acl.AclSize) return 0;
    used += header.AceSize;
  }
  return used;
}

bool ValidAcl(const ACL* acl) {
  if (!acl || acl->AclSize < sizeof(ACL) || (acl->AclRevision != ACL_REVISION && acl->AclRevision != 4)) return false;
  return UsedBytes(*acl) != 0;
}

}  // namespace

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  if (!pSecurityDescriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  SECURITY_DESCRIPTOR descriptor{};
  descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
  std::memcpy(pSecurityDescriptor, &descriptor, sizeof descriptor);
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                               BOOL bDaclDefaulted) {
  if (!pSecurityDescriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (descriptor->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  descriptor->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  descriptor->Dacl = nullptr;
  if (bDaclPresent) {
    descriptor->Control |= SE_DACL_PRESENT;
    descriptor->Dacl = pDacl;
    if (bDaclDefaulted) descriptor->Control |= SE_DACL_DEFAULTED;
  }
  return TRUE;
}

BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  const auto* descriptor = static_cast<const SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!descriptor || descriptor->Revision != SECURITY_DESCRIPTOR_REVISION ||
      (descriptor->Dacl && !ValidAcl(descriptor->Dacl))) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  return TRUE;
}

BOOL InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
  if (!pAcl || nAclLength < sizeof(ACL) || nAclLength > 0xFFFF || (dwAclRevision != ACL_REVISION && dwAclRevision != 4)) {
    SetLastError(nAclLength < sizeof(ACL) ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pAcl = ACL{static_cast<BYTE>(dwAclRevision), 0, static_cast<WORD>(nAclLength & ~3u), 0, 0};
  return TRUE;
}

BOOL AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
  DWORD sidLength = ValidSidLength(pSid);
  if (!sidLength) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  if (!ValidAcl(pAcl) || dwAceRevision > pAcl->AclRevision) {
    SetLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  std::size_t used = UsedBytes(*pAcl), size = kAceHead + sidLength;
  if (used + size > pAcl->AclSize) {
    SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
    return FALSE;
  }
  BYTE* place = reinterpret_cast<BYTE*>(pAcl) + used;
  ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, 0, static_cast<WORD>(size)};
  std::memcpy(place, &header, sizeof header);
  std::memcpy(place + sizeof header, &AccessMask, sizeof AccessMask);
  std::memcpy(place + kAceHead, pSid, sidLength);
  ++pAcl->AceCount;
  return TRUE;
}

BOOL IsValidAcl(PACL pAcl) { return ValidAcl(pAcl) ? TRUE : FALSE; }
