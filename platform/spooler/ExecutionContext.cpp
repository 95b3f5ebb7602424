// The print-execution context of the process (GetPrintExecutionData) and the impersonation of
// the spooler's client (RevertToPrinterSelf, ImpersonatePrinterClient).
#include <atomic>
#include <memory>
#include <string>

#include "spooler/ApiGuard.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/identity.h"
#include "tlmwin/spooler.h"

namespace tlm::platform::spooler {
namespace {

std::atomic<int> gContext{PRINT_EXECUTION_CONTEXT_APPLICATION};
std::atomic<DWORD> gClientPid{0};

/// A token of RevertToPrinterSelf: the identity the thread acted for when it reverted, or none
/// when it acted for the process's own user.
class PrinterClientToken : public KernelObject {
 public:
  PrinterClientToken(std::u16string sid, bool acting) : sid_(std::move(sid)), acting_(acting) {}
  const std::u16string& Sid() const { return sid_; }
  bool Acting() const { return acting_; }

 private:
  std::u16string sid_;
  bool acting_;
};

// The SID the thread acts for when it acts for nobody.
std::u16string OwnSid() {
  std::u16string current = CurrentUserSid();
  ClearThreadActingUser();
  std::u16string own = CurrentUserSid();
  if (current != own) SetThreadActingUserSid(current);
  return own;
}

}  // namespace
}  // namespace tlm::platform::spooler

namespace tlm::platform {

void SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT context, DWORD clientAppPid) {
  spooler::gContext.store(context);
  spooler::gClientPid.store(clientAppPid);
  try {
    spooler::EnsureSpoolerReady();  // makes "winspool.drv" of the system folder reachable
  } catch (...) {
  }
}

}  // namespace tlm::platform

using namespace tlm::platform::spooler;

BOOL GetPrintExecutionData(PRINT_EXECUTION_DATA* pData) {
  if (!pData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pData->context = static_cast<PRINT_EXECUTION_CONTEXT>(gContext.load());
  pData->clientAppPID = gClientPid.load();
  return TRUE;
}

HANDLE RevertToPrinterSelf() {
  return Guarded([&]() -> HANDLE {
    std::u16string current = tlm::platform::CurrentUserSid();
    const bool acting = current != OwnSid();
    HANDLE token = tlm::platform::HandleTable::Insert(std::make_shared<PrinterClientToken>(current, acting));
    tlm::platform::ClearThreadActingUser();
    return token;
  });
}

BOOL ImpersonatePrinterClient(HANDLE hToken) {
  auto token = tlm::platform::HandleTable::FindAs<PrinterClientToken>(hToken);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (token->Acting()) {
    if (!tlm::platform::SetThreadActingUserSid(token->Sid())) {
      SetLastError(ERROR_INVALID_SID);
      return FALSE;
    }
  } else {
    tlm::platform::ClearThreadActingUser();
  }
  tlm::platform::HandleTable::Remove(hToken);
  return TRUE;
}
