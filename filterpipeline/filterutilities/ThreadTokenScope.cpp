// The impersonation scope of the XPS filter's readers: the thread's earlier token is kept and put
// back, so a reader never leaves the filter's thread acting for the job's user.
#include "ThreadTokenScope.h"

#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"

ThreadTokenScope::ThreadTokenScope(HANDLE token) {
  if (!token || token == INVALID_HANDLE_VALUE) return;
  HANDLE previous = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE | TOKEN_QUERY, TRUE, &previous)) m_previous = previous;
  m_active = SetThreadToken(nullptr, token) != FALSE;
}

ThreadTokenScope::~ThreadTokenScope() {
  if (m_active) SetThreadToken(nullptr, m_previous);
  if (m_previous) CloseHandle(m_previous);
}
