// Mutexes: CreateMutexW, CreateMutexExW, OpenMutexW, ReleaseMutex and abandonment at thread exit.
#include "kernel/Mutex.h"

#include <algorithm>

#include "kernel/NamedObjects.h"
#include "kernel/ThreadRecord.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace tlm::platform {

bool MutexObject::IsReady(DWORD tid) {
  if (count_ > 0) return owner_ == tid;
  return !file_ || file_->Hold();
}

bool MutexObject::Acquire(DWORD tid) {
  if (count_ > 0) {
    ++count_;
    return false;
  }
  bool abandoned = abandoned_;
  abandoned_ = false;
  if (file_ && file_->MarkOwned()) abandoned = true;
  owner_ = tid;
  count_ = 1;
  if (ThreadRecord* record = ThreadRecord::Current()) record->owned.push_back(shared_from_this());
  return abandoned;
}

void MutexObject::Settle() {
  if (file_ && count_ == 0) file_->Unhold();
}

bool MutexObject::Release(DWORD tid) {
  if (count_ == 0 || owner_ != tid) return false;
  if (--count_ > 0) return true;
  owner_ = 0;
  if (file_) {
    file_->MarkReleased();
    file_->Unhold();
  }
  if (ThreadRecord* record = ThreadRecord::Current()) {
    auto& owned = record->owned;
    auto it = std::find_if(owned.begin(), owned.end(), [this](const auto& m) { return m.get() == this; });
    if (it != owned.end()) owned.erase(it);
  }
  WakeWaiters();
  return true;
}

void MutexObject::Abandon() {
  count_ = 0;
  owner_ = 0;
  abandoned_ = true;
  if (file_) file_->Unhold();  // the marker stays '1', so other processes learn of it too
  WakeWaiters();
}

void AbandonOwnedMutexes(ThreadRecord& record) {
  std::vector<std::shared_ptr<MutexObject>> owned;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    owned.swap(record.owned);
    for (const auto& mutex : owned) mutex->Abandon();
  }
}

namespace {

// Takes a new mutex for the calling thread (bInitialOwner).
void TakeInitialOwnership(MutexObject& mutex) {
  std::lock_guard<std::mutex> lock(WaitLock());
  DWORD tid = CurrentTid();
  if (mutex.IsReady(tid)) mutex.Acquire(tid);
  mutex.Settle();
}

HANDLE CreateMutex(const WCHAR* name, bool initialOwner) {
  std::u16string key;
  DWORD error = 0;
  if (!NamedObjects::Key(name, key, error)) {
    SetLastError(error);
    return nullptr;
  }
  if (key.empty()) {
    auto mutex = std::make_shared<MutexObject>(nullptr);
    if (initialOwner) TakeInitialOwnership(*mutex);
    SetLastError(ERROR_SUCCESS);
    return HandleTable::Insert(mutex);
  }
  auto guard = NamedObjects::Guard();
  if (auto existing = NamedObjects::Find(key)) {
    HANDLE handle = NamedObjects::Reopen<MutexObject>(existing);
    if (handle) SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  bool createdNew = false;
  auto file = LockFile::Open(key, true, createdNew, error);
  if (!file) {
    SetLastError(error);
    return nullptr;
  }
  auto mutex = std::make_shared<MutexObject>(std::move(file));
  if (initialOwner && createdNew) TakeInitialOwnership(*mutex);
  NamedObjects::Add(key, mutex);
  HANDLE handle = HandleTable::Insert(mutex);
  SetLastError(createdNew ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return handle;
}

}  // namespace
}  // namespace tlm::platform

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName) {
  return tlm::platform::CreateMutex(lpName, bInitialOwner != FALSE);
}

HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD dwDesiredAccess) {
  if (dwFlags & ~CREATE_MUTEX_INITIAL_OWNER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return tlm::platform::CreateMutex(lpName, (dwFlags & CREATE_MUTEX_INITIAL_OWNER) != 0);
}

HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  using namespace tlm::platform;
  std::u16string key;
  if (!NamedObjects::OpenKey(lpName, key)) return nullptr;
  auto guard = NamedObjects::Guard();
  if (auto existing = NamedObjects::Find(key)) return NamedObjects::Reopen<MutexObject>(existing);
  bool createdNew = false;
  DWORD error = 0;
  auto file = LockFile::Open(key, false, createdNew, error);
  if (!file) {
    SetLastError(error);
    return nullptr;
  }
  auto mutex = std::make_shared<MutexObject>(std::move(file));
  NamedObjects::Add(key, mutex);
  return HandleTable::Insert(mutex);
}

BOOL ReleaseMutex(HANDLE hMutex) {
  using namespace tlm::platform;
  auto mutex = HandleTable::FindAs<MutexObject>(hMutex);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(WaitLock());
  if (!mutex->Release(CurrentTid())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
