// ProcessUserToken: an impersonation token of this process's own user, as the printing system
// hands a filter or the print-ticket provider the token of the user it acts for.
#pragma once

#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"

namespace tlm::host {

/// Null when the system gives none; closed at the end of its scope.
class ProcessUserToken {
 public:
  ProcessUserToken() {
    HANDLE process = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process)) return;
    if (!DuplicateToken(process, SecurityImpersonation, &token_)) token_ = nullptr;
    CloseHandle(process);
  }
  ~ProcessUserToken() {
    if (token_) CloseHandle(token_);
  }
  ProcessUserToken(ProcessUserToken const&) = delete;
  ProcessUserToken& operator=(ProcessUserToken const&) = delete;
  HANDLE Get() const { return token_; }

 private:
  HANDLE token_ = nullptr;
};

}  // namespace tlm::host
