// The base library's load and unload: a static object whose construction is the process attach
// (slot, module handle, thread-exit hook) and whose destruction frees every per-thread storage.
#include "LibraryAttach.h"

#include "UtilitiesDllPerThreadStorage.h"
#include "LibraryLifetime.h"

namespace {

HINSTANCE g_module = nullptr;

// Made after the storage's own statics (priority 101) and destroyed before them.
__attribute__((init_priority(102))) LibraryLifetime<UtilitiesDllPerThreadStorage, &UtilitiesDllEntryPoint> g_library;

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
