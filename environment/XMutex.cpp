// XMutex: the security descriptor of the named mutex, creating it, waiting and releasing.
#include "XMutex.h"

#include <cstdint>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"

namespace {

// A well-known SID of one or two sub-authorities, freed with FreeSid.
class WellKnownSid {
 public:
  WellKnownSid(SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD first, DWORD second) {
    if (!::AllocateAndInitializeSid(&authority, count, first, second, 0, 0, 0, 0, 0, 0, &m_sid)) m_sid = nullptr;
  }
  ~WellKnownSid() {
    if (m_sid) ::FreeSid(m_sid);
  }
  WellKnownSid(WellKnownSid const&) = delete;
  WellKnownSid& operator=(WellKnownSid const&) = delete;
  PSID Get() const { return m_sid; }

 private:
  PSID m_sid = nullptr;
};

// The mutex's access list: every user may wait on and release it; the system and the
// administrators have all access.
class MutexSecurity {
 public:
  MutexSecurity()
      : m_everyone(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID, 0),
        m_system(SECURITY_NT_AUTHORITY, 1, SECURITY_LOCAL_SYSTEM_RID, 0),
        m_administrators(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS) {
    if (!m_everyone.Get() || !m_system.Get() || !m_administrators.Get()) return;
    DWORD size = sizeof(ACL);
    for (PSID sid : {m_everyone.Get(), m_system.Get(), m_administrators.Get()})
      size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid);
    m_acl.assign((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
    PACL acl = reinterpret_cast<PACL>(m_acl.data());
    if (!::InitializeAcl(acl, size, ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE | MUTEX_MODIFY_STATE, m_everyone.Get()) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, m_system.Get()) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, m_administrators.Get()))
      return;
    if (!::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE))
      return;
    m_attributes.nLength = sizeof(m_attributes);
    m_attributes.lpSecurityDescriptor = &m_descriptor;
    m_attributes.bInheritHandle = FALSE;
    m_ready = true;
  }
  MutexSecurity(MutexSecurity const&) = delete;
  MutexSecurity& operator=(MutexSecurity const&) = delete;

  /// The attributes, or null when the descriptor could not be prepared.
  LPSECURITY_ATTRIBUTES Attributes() { return m_ready ? &m_attributes : nullptr; }

 private:
  WellKnownSid m_everyone;
  WellKnownSid m_system;
  WellKnownSid m_administrators;
  std::vector<std::uint64_t> m_acl;
  SECURITY_DESCRIPTOR m_descriptor{};
  SECURITY_ATTRIBUTES m_attributes{};
  bool m_ready = false;
};

}  // namespace

XMutex::XMutex(CXString const& name) : m_hMutex(nullptr) {
  MutexSecurity security;
  LPSECURITY_ATTRIBUTES attributes = security.Attributes();
  if (!attributes) return;
  m_hMutex = ::CreateMutexW(attributes, FALSE, static_cast<LPCWSTR>(name));
}

XMutex::~XMutex() {
  if (!m_hMutex) return;
  ::ReleaseMutex(m_hMutex);  // fails harmlessly when this thread does not own it
  ::CloseHandle(m_hMutex);
}

DWORD XMutex::Wait(DWORD milliseconds) {
  if (!m_hMutex) return ERROR_INVALID_HANDLE;
  if (milliseconds == INFINITE) milliseconds = kMaximumWaitMilliseconds;
  return ::WaitForSingleObject(m_hMutex, milliseconds);
}
