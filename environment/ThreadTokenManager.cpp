// ThreadTokenManager: capturing, adopting and closing a thread's token.
#include "ThreadTokenManager.h"

#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"

ThreadTokenManager::ThreadTokenManager() : m_hToken(INVALID_HANDLE_VALUE) {
  HANDLE token = nullptr;
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, TRUE, &token)) return;
  HANDLE duplicate = nullptr;
  if (::DuplicateHandle(::GetCurrentProcess(), token, ::GetCurrentProcess(), &duplicate, 0, FALSE,
                        DUPLICATE_SAME_ACCESS)) {
    ::CloseHandle(token);
    m_hToken = duplicate;
  } else {
    m_hToken = token;
  }
}

ThreadTokenManager::~ThreadTokenManager() {
  if (m_hToken != INVALID_HANDLE_VALUE && m_hToken) ::CloseHandle(m_hToken);
}

void ThreadTokenManager::Dump() const {}

bool ThreadTokenManager::IsThisThreadImpersonating() {
  HANDLE token = nullptr;
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) return false;
  ::CloseHandle(token);
  return true;
}

bool ThreadTokenManager::SetThreadToken() {
  if (m_hToken != INVALID_HANDLE_VALUE && m_hToken) ::SetThreadToken(nullptr, m_hToken);
  return false;
}
