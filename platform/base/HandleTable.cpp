// The process-wide handle table and CloseHandle.
#include "tlmwin/handles.h"

#include <mutex>
#include <unordered_map>

#include "tlmwin/errors.h"

namespace tlm::platform {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects;
  ULONG_PTR next = 0x1000;
};

// Never destroyed: handles may be closed from static destructors of other libraries.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

}  // namespace

HANDLE HandleTable::Insert(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  ULONG_PTR value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTable::Find(HANDLE handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<ULONG_PTR>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool HandleTable::Remove(HANDLE handle) {
  std::shared_ptr<KernelObject> released;  // destroyed outside the lock
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == t.objects.end()) return false;
  released = std::move(it->second);
  t.objects.erase(it);
  return true;
}

}  // namespace tlm::platform

BOOL CloseHandle(HANDLE hObject) {
  // The pseudo-handles of the current process (-1) and thread (-2) close without effect.
  auto value = reinterpret_cast<LONG_PTR>(hObject);
  if (value == -1 || value == -2) return TRUE;
  if (!tlm::platform::HandleTable::Remove(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
