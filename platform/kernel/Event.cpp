// Events: CreateEventW, CreateEventExW, OpenEventW, SetEvent, ResetEvent.
#include <memory>

#include "kernel/NamedObjects.h"
#include "kernel/Waitable.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace tlm::platform {
namespace {

class EventObject : public Waitable {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
  bool IsReady(DWORD) override { return signalled_; }
  bool Acquire(DWORD) override {
    if (!manualReset_) signalled_ = false;
    return false;
  }
  void Set() {
    signalled_ = true;
    WakeWaiters();
  }
  void Reset() { signalled_ = false; }

 private:
  bool manualReset_;
  bool signalled_;
};

HANDLE CreateEvent(const WCHAR* name, bool manualReset, bool initialState) {
  std::u16string key;
  DWORD error = 0;
  if (!NamedObjects::Key(name, key, error)) {
    SetLastError(error);
    return nullptr;
  }
  if (key.empty()) {
    SetLastError(ERROR_SUCCESS);
    return HandleTable::Insert(std::make_shared<EventObject>(manualReset, initialState));
  }
  auto guard = NamedObjects::Guard();
  if (auto existing = NamedObjects::Find(key)) {
    HANDLE handle = NamedObjects::Reopen<EventObject>(existing);
    if (handle) SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  auto event = std::make_shared<EventObject>(manualReset, initialState);
  NamedObjects::Add(key, event);
  SetLastError(ERROR_SUCCESS);
  return HandleTable::Insert(event);
}

std::shared_ptr<EventObject> FindEvent(HANDLE handle) {
  auto event = HandleTable::FindAs<EventObject>(handle);
  if (!event) SetLastError(ERROR_INVALID_HANDLE);
  return event;
}

}  // namespace
}  // namespace tlm::platform

using tlm::platform::WaitLock;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  return tlm::platform::CreateEvent(lpName, bManualReset != FALSE, bInitialState != FALSE);
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD dwDesiredAccess) {
  if (dwFlags & ~(CREATE_EVENT_MANUAL_RESET | CREATE_EVENT_INITIAL_SET)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return tlm::platform::CreateEvent(lpName, (dwFlags & CREATE_EVENT_MANUAL_RESET) != 0,
                                    (dwFlags & CREATE_EVENT_INITIAL_SET) != 0);
}

HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  using namespace tlm::platform;
  std::u16string key;
  if (!NamedObjects::OpenKey(lpName, key)) return nullptr;
  auto guard = NamedObjects::Guard();
  auto existing = NamedObjects::Find(key);
  if (!existing) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return NamedObjects::Reopen<EventObject>(existing);
}

BOOL SetEvent(HANDLE hEvent) {
  auto event = tlm::platform::FindEvent(hEvent);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> lock(WaitLock());
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  auto event = tlm::platform::FindEvent(hEvent);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> lock(WaitLock());
  event->Reset();
  return TRUE;
}
