// A library's load and unload as one static object of the library: its construction is the
// process attach (the per-thread storage's slot, the module handle, the thread-exit hook), its
// destruction the unload, which frees every per-thread storage that is left.
#pragma once

#include "tlmwin/kernel.h"

#ifndef DLL_PROCESS_DETACH
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u
#endif

/// `Storage` is the library's per-thread storage class (InitializeDueToProcessAttach,
/// CleanUpDueToProcessDetach), `EntryPoint` the body of its entry point, which the platform's
/// thread-exit hook calls with DLL_THREAD_DETACH on every thread that ends. Define one instance
/// per library, after the storage's own statics (init_priority 102 where they have 101).
template <class Storage, BOOL (*EntryPoint)(HINSTANCE, DWORD, LPVOID)>
class LibraryLifetime {
 public:
  LibraryLifetime() : module_(ThisModule()) {
    Storage::InitializeDueToProcessAttach();
    EntryPoint(module_, DLL_PROCESS_ATTACH, nullptr);
    tlm::platform::RegisterThreadDetach(this, &ThreadDetached);
  }
  ~LibraryLifetime() {
    tlm::platform::UnregisterThreadDetach(this);
    try {
      Storage::CleanUpDueToProcessDetach();
    } catch (...) {
    }
  }
  LibraryLifetime(LibraryLifetime const&) = delete;
  LibraryLifetime& operator=(LibraryLifetime const&) = delete;

 private:
  // The module that holds the entry point: this library.
  static HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(EntryPoint), &module);
    return module;
  }
  // The thread detach of the entry point; nothing escapes into the platform's hook.
  static void ThreadDetached(void* self) {
    try {
      EntryPoint(static_cast<LibraryLifetime*>(self)->module_, DLL_THREAD_DETACH, nullptr);
    } catch (...) {
    }
  }

  HINSTANCE module_;
};
