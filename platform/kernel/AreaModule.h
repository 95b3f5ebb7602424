// AreaModule: a heavy area of the layer (one that needs a large outside library such as libxml2,
// libldap or OpenSSL) built as a shared object of its own beside libtlmplatform.so and opened on
// the first call that needs it, so that a process which never needs it never loads that library.
#pragma once

#include <mutex>

#include "tlmwin/types.h"

namespace tlm::platform {

/// One area's shared object and the entry table it exports. The object is opened once per process
/// (thread-safe), from the folder of libtlmplatform.so itself, and stays loaded until the process
/// ends: the outside libraries it pulls in register exit handlers of their own.
class AreaModule {
 public:
  /// `fileName`: the object's file name ("libtlmplatform_xml.so"); `entryName`: the extern "C"
  /// function it exports that answers its entry table.
  constexpr AreaModule(const char* fileName, const char* entryName) : fileName_(fileName), entryName_(entryName) {}
  ~AreaModule();
  AreaModule(const AreaModule&) = delete;
  AreaModule& operator=(const AreaModule&) = delete;

  /// The area's entry table; null with the thread's last error set (ERROR_MOD_NOT_FOUND when the
  /// object cannot be loaded, ERROR_PROC_NOT_FOUND when it exports no table) when it is not there.
  /// A failure is remembered: the object is not looked for again.
  template <class Table>
  const Table* Entries() {
    return static_cast<const Table*>(Open());
  }

 private:
  const void* Open();

  const char* fileName_;
  const char* entryName_;
  std::once_flag once_;
  void* handle_ = nullptr;
  const void* entries_ = nullptr;
  DWORD error_ = 0;
};

}  // namespace tlm::platform

/// Marks the one symbol an area's shared object exports: its entry-table function.
#define TLM_AREA_ENTRY extern "C" __attribute__((visibility("default")))
