// CErrorMap: the per-thread last error codes of the SNMP stack, under the lock "ErrorCodes".
#include "CErrorMap.h"

#include <cstring>

#include "tlmwin/kernel.h"
#include "tlmwin/text.h"

CErrorMap* CErrorMap::m_pErrorMap = nullptr;
CriticalResource CErrorMap::m_TalmoCriticalSection(u"ErrorCodes");

CErrorMap* CErrorMap::GetInstance() {
  OwnedCriticalResource hold(m_TalmoCriticalSection, __FILE__, __LINE__);
  if (!m_pErrorMap) m_pErrorMap = new CErrorMap;
  return m_pErrorMap;
}

void CErrorMap::SetErrorCode(DWORD code) {
  OwnedCriticalResource hold(m_TalmoCriticalSection, __FILE__, __LINE__);
  DWORD thread = GetCurrentThreadId();
  if (DWORD* slot = m_threadCodes.GetItem(thread))
    *slot = code;
  else
    m_threadCodes.InsertItem(thread, new DWORD(code));
}

bool CErrorMap::GetErrorCode(DWORD& code) {
  DWORD* slot = m_threadCodes.GetItem(GetCurrentThreadId());
  if (!slot || *slot == 0) return false;
  code = *slot;
  *slot = 0;
  return true;
}

void CErrorMap::GetErrorObj(SXError& error) {
  DWORD code = 0;
  {
    OwnedCriticalResource hold(m_TalmoCriticalSection, __FILE__, __LINE__);
    if (!GetErrorCode(code)) code = 0;
  }
  std::memset(&error, 0, sizeof error);
  error.code = code;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                error.text, 260, nullptr);
  if (length >= 260) length = 259;
  error.text[length] = 0;
}

DWORD CErrorBase::SetCode() {
  DWORD code = GetLastError();
  CErrorMap::GetInstance()->SetErrorCode(code);
  return code;
}
