// Spooler handles in the process's handle table.
#include "spooler/SpoolerHandle.h"

#include <unistd.h>

#include "spooler/JobStore.h"
#include "tlmwin/errors.h"

namespace tlm::platform::spooler {

SpoolerHandle::~SpoolerHandle() {
  if (!document) return;
  UnsavedProgress::Forget(document->jobId);
  if (document->fd >= 0) ::close(document->fd);
}

std::shared_ptr<SpoolerHandle> FindHandle(HANDLE handle) {
  auto object = handle && handle != INVALID_HANDLE_VALUE ? HandleTable::FindAs<SpoolerHandle>(handle) : nullptr;
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

std::shared_ptr<SpoolerHandle> FindPrinterHandle(HANDLE handle) {
  auto object = FindHandle(handle);
  if (object && object->Kind() != HandleKind::Printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

}  // namespace tlm::platform::spooler
