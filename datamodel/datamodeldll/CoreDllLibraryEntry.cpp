// The data-model library's load and unload: a static object whose construction is the process
// attach (slot, module handle, thread-exit hook) and whose destruction frees every per-thread
// storage that is left.
#include "CoreDllLibraryEntry.h"

#include <atomic>

#include "CoreDllPerThreadStorage.h"
#include "tlmwin/kernel.h"

#ifndef DLL_PROCESS_DETACH
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u
#endif

namespace {

HINSTANCE g_module = nullptr;
std::atomic<bool> g_loaded{false};

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&CoreDllEntryPoint), &module);
  return module;
}

// The platform calls this on every thread that ends: the thread detach of the entry point.
void ThreadDetached(void*) {
  try {
    CoreDllEntryPoint(g_module, DLL_THREAD_DETACH, nullptr);
  } catch (...) {
  }
}

// Its construction is the library's load, its destruction the unload. Made after the storage's
// lock and registry (priority 101) and destroyed before them.
class LibraryLifetime {
 public:
  LibraryLifetime() {
    CoreDllPerThreadStorage::InitializeDueToProcessAttach();
    CoreDllEntryPoint(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
    tlm::platform::RegisterThreadDetach(this, &ThreadDetached);
  }
  ~LibraryLifetime() {
    tlm::platform::UnregisterThreadDetach(this);
    try {
      CoreDllPerThreadStorage::CleanUpDueToProcessDetach();
    } catch (...) {
    }
  }
  LibraryLifetime(LibraryLifetime const&) = delete;
  LibraryLifetime& operator=(LibraryLifetime const&) = delete;
};

__attribute__((init_priority(102))) LibraryLifetime g_library;

}  // namespace

BOOL CoreDllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason & 0xFFFFu) {
    case DLL_PROCESS_ATTACH:
      g_module = module;
      g_loaded.store(true);
      break;
    case DLL_THREAD_DETACH:
      CoreDllPerThreadStorage::CleanUpDueToThreadDetach();
      break;
    default:
      break;
  }
  return TRUE;
}

HINSTANCE GetCoreDllModuleHandle() { return g_module; }

bool IsCoreDllLoaded() { return g_loaded.load(); }
