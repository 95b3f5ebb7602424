// Kernel handles: the process-wide table that maps HANDLE values onto the layer's objects.
#pragma once

#include <memory>

#include "tlmwin/types.h"

namespace tlm::platform {

/// Base of every object a HANDLE can stand for (events, threads, files, find searches ...).
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

/// The handle table. Handle values are never reused within a process, so a stale handle
/// answers ERROR_INVALID_HANDLE instead of reaching a newer object.
class HandleTable {
 public:
  /// Registers an object and answers its new handle.
  static HANDLE Insert(std::shared_ptr<KernelObject> object);
  /// The object of a handle, or null for an unknown handle.
  static std::shared_ptr<KernelObject> Find(HANDLE handle);
  /// The object of a handle when it is of type T, else null.
  template <class T>
  static std::shared_ptr<T> FindAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(Find(handle));
  }
  /// Removes a handle; false when it was not in the table.
  static bool Remove(HANDLE handle);
};

}  // namespace tlm::platform

TLM_API BOOL CloseHandle(HANDLE hObject);
