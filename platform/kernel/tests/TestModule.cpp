// A small library the module tests load by name: one export, and a thread-detach callback
// registered while it is loaded.
#include <atomic>

#include "tlmwin/kernel.h"

namespace {

std::atomic<int> g_detachCalls{0};

void OnThreadDetach(void*) { ++g_detachCalls; }

__attribute__((constructor)) void OnLoad() { tlm::platform::RegisterThreadDetach(&g_detachCalls, OnThreadDetach); }

__attribute__((destructor)) void OnUnload() { tlm::platform::UnregisterThreadDetach(&g_detachCalls); }

// A static object of the library whose destruction calls back into the program that loaded it, so
// that a test can act while the library's destructors run.
struct UnloadHook {
  void (*hook)() = nullptr;
  ~UnloadHook() {
    if (hook) hook();
  }
};
UnloadHook g_unloadHook;

}  // namespace

extern "C" __attribute__((visibility("default"))) int TlmKernelTestAnswer() { return 42; }

extern "C" __attribute__((visibility("default"))) int TlmKernelTestDetachCalls() { return g_detachCalls.load(); }

/// A thread procedure inside the library: ends its thread and frees the library it runs in, whose
/// handle is its parameter.
extern "C" __attribute__((visibility("default"))) DWORD TlmKernelTestFreeAndExit(LPVOID module) {
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 7);
}

/// Sets the function the library's static destruction calls.
extern "C" __attribute__((visibility("default"))) void TlmKernelTestOnUnload(void (*hook)()) { g_unloadHook.hook = hook; }
