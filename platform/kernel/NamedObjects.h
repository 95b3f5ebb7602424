// The names of the process's events and mutexes.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "kernel/Waitable.h"
#include "tlmwin/errors.h"

namespace tlm::platform {

/// The process's table of named objects. "Local\X" and "X" name one object, "Global\X" another;
/// names are compared with case, as Windows compares object names.
class NamedObjects {
 public:
  /// The table key of an object name: empty for an unnamed object (null or empty name); false
  /// with the Windows error for a name that is too long or holds a backslash after its prefix.
  static bool Key(const WCHAR* name, std::u16string& key, DWORD& error);
  /// The key of a name an Open function was given; false with the last error set, since an
  /// object without a name cannot be opened.
  static bool OpenKey(const WCHAR* name, std::u16string& key);
  /// True when `key` is in the machine-wide "Global\" namespace.
  static bool IsGlobal(const std::u16string& key);
  /// The name part of a key, without its namespace.
  static std::u16string_view Name(const std::u16string& key);
  /// Holds the table while a caller looks a name up and adds the object it creates.
  static std::unique_lock<std::mutex> Guard();
  /// The live object of `key`, or null. With Guard held.
  static std::shared_ptr<Waitable> Find(const std::u16string& key);
  /// Records the object of `key`; the entry lapses when the object dies. With Guard held.
  static void Add(const std::u16string& key, const std::shared_ptr<Waitable>& object);
  /// A new handle to the named object `existing` when it is a T; null with ERROR_INVALID_HANDLE
  /// when the name belongs to an object of another kind.
  template <class T>
  static HANDLE Reopen(const std::shared_ptr<Waitable>& existing) {
    if (!std::dynamic_pointer_cast<T>(existing)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    return HandleTable::Insert(existing);
  }
};

}  // namespace tlm::platform
