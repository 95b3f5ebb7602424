// The data-model library's load and unload: a static object whose construction is the process
// attach (slot, module handle, thread-exit hook) and whose destruction frees every per-thread
// storage that is left.
#include "CoreDllLibraryEntry.h"

#include <atomic>

#include "CoreDllPerThreadStorage.h"
#include "DllDelayLoader.h"
#include "LibraryLifetime.h"

namespace {

HINSTANCE g_module = nullptr;
std::atomic<bool> g_loaded{false};

// Made after the storage's own statics (priority 101) and destroyed before them.
__attribute__((init_priority(102))) LibraryLifetime<CoreDllPerThreadStorage, &CoreDllEntryPoint> g_library;

}  // namespace

BOOL CoreDllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason & 0xFFFFu) {
    case DLL_PROCESS_ATTACH:
      g_module = module;
      g_loaded.store(true);
      DllDelayLoader::GetModuleInstance().SetLoaded();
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
