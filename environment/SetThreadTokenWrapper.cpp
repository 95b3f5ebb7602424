// SetThreadTokenWrapper: applying and removing a thread token.
#include "SetThreadTokenWrapper.h"

#include "ThreadTokenManager.h"
#include "tlmwin/security.h"

SetThreadTokenWrapper::SetThreadTokenWrapper() : m_bApplied(true) {}

SetThreadTokenWrapper::SetThreadTokenWrapper(HANDLE token) : m_bApplied(false) { ApplyImpersonationToken(token); }

SetThreadTokenWrapper::~SetThreadTokenWrapper() {
  if (m_bApplied) ::SetThreadToken(nullptr, nullptr);
}

void SetThreadTokenWrapper::Dump() const {}

bool SetThreadTokenWrapper::ApplyImpersonationToken(HANDLE token) {
  if (!token || token == INVALID_HANDLE_VALUE || IsThisThreadImpersonating()) return false;
  if (!::SetThreadToken(nullptr, token)) return false;
  m_bApplied = true;
  return true;
}

bool SetThreadTokenWrapper::RemoveImpersonationToken() { return ::SetThreadToken(nullptr, nullptr) != FALSE; }

bool SetThreadTokenWrapper::IsThisThreadImpersonating() { return ThreadTokenManager::IsThisThreadImpersonating(); }
