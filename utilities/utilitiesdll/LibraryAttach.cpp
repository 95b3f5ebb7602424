// The base library's load and unload: a static object whose construction is the process attach
// (slot, module handle, thread-exit hook) and whose destruction frees every per-thread storage.
#include "LibraryAttach.h"

#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/kernel.h"

#ifndef DLL_PROCESS_DETACH
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u
#endif

namespace {

HINSTANCE g_module = nullptr;

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&UtilitiesDllEntryPoint), &module);
  return module;
}

// The platform calls this on every thread that ends: the thread detach of the entry point.
void ThreadDetached(void*) {
  try {
    UtilitiesDllEntryPoint(g_module, DLL_THREAD_DETACH, nullptr);
  } catch (...) {
  }
}

// Its construction is the library's load, its destruction the unload. Made after the storage's
// lock and list (priority 101) and destroyed before them.
class LibraryLifetime {
 public:
  LibraryLifetime() {
    UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach();
    UtilitiesDllEntryPoint(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
    tlm::platform::RegisterThreadDetach(this, &ThreadDetached);
  }
  ~LibraryLifetime() {
    tlm::platform::UnregisterThreadDetach(this);
    UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
  }
  LibraryLifetime(LibraryLifetime const&) = delete;
  LibraryLifetime& operator=(LibraryLifetime const&) = delete;
};

__attribute__((init_priority(102))) LibraryLifetime g_library;

}  // namespace

BOOL UtilitiesDllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason & 0xFFFFu) {
    case DLL_PROCESS_ATTACH:
      g_module = module;
      break;
    case DLL_THREAD_DETACH:
      UtilitiesDllPerThreadStorage::CleanUpDueToThreadDetach(false);
      break;
    default:
      break;
  }
  return TRUE;
}

HINSTANCE GetUtilitiesDllModuleHandle() { return g_module; }
