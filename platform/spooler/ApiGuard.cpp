// The spooler functions' shared answers to a registry status and an unready spooler.
#include "spooler/ApiGuard.h"

#include "spooler/SpoolerState.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {

bool Succeeded(LSTATUS status) {
  if (status == ERROR_SUCCESS) return true;
  SetLastError(static_cast<DWORD>(status));
  return false;
}

bool RequireSpoolerReady() {
  if (EnsureSpoolerReady()) return true;
  SetLastError(ERROR_NOT_READY);
  return false;
}

std::u16string Text(LPCWSTR text) { return std::u16string(View16(text)); }

}  // namespace tlm::platform::spooler
