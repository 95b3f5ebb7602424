// DuplicateHandle within the current process: another handle of the same object; a token handle
// may be given another access.
#include <unistd.h>

#include "security/Token.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

using namespace tlm::platform;

namespace {

bool IsThisProcess(HANDLE process) {
  return process == GetCurrentProcess() || (process && GetProcessId(process) == GetCurrentProcessId());
}

}  // namespace

BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions) {
  if (lpTargetHandle) *lpTargetHandle = nullptr;
  if ((dwOptions & ~(DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS)) || !IsThisProcess(hSourceProcessHandle) ||
      !IsThisProcess(hTargetProcessHandle)) {
    SetLastError(IsThisProcess(hSourceProcessHandle) ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  HANDLE duplicate = nullptr;
  if (hSourceHandle == GetCurrentProcess()) {
    duplicate = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
  } else if (hSourceHandle == GetCurrentThread()) {
    SetLastError(ERROR_NOT_SUPPORTED);  // a thread's own handle can only be taken at its creation
    return FALSE;
  } else {
    std::shared_ptr<KernelObject> object = HandleTable::Find(hSourceHandle);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    auto token = std::dynamic_pointer_cast<TokenHandle>(object);
    if (token && !(dwOptions & DUPLICATE_SAME_ACCESS))
      duplicate = InsertTokenHandle(token->Get(), dwDesiredAccess);
    else
      duplicate = HandleTable::Insert(object);
  }
  if (!duplicate) return FALSE;
  if (dwOptions & DUPLICATE_CLOSE_SOURCE) CloseHandle(hSourceHandle);
  if (lpTargetHandle)
    *lpTargetHandle = duplicate;
  else
    CloseHandle(duplicate);
  return TRUE;
}
