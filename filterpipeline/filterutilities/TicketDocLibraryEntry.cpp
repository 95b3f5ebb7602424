// The print-ticket document library's load: a static object whose construction is the process
// attach, which records the module handle and switches on the library's delay loader.
#include "TicketDocLibraryEntry.h"

#include <atomic>

#include "DllDelayLoader.h"
#include "tlmwin/kernel.h"

namespace {

constexpr DWORD kProcessAttach = 1;

HINSTANCE g_module = nullptr;
std::atomic<bool> g_attached{false};

// The module that holds the entry point: this library.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&TicketDocEntryPoint), &module);
  return module;
}

// The loader's process attach.
struct ProcessAttach {
  ProcessAttach() { TicketDocEntryPoint(ThisModule(), kProcessAttach, nullptr); }
} g_processAttach;

}  // namespace

BOOL TicketDocEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == kProcessAttach) {
    g_module = module;
    g_attached.store(true);
    DllDelayLoader::GetModuleInstance().SetLoaded();
  }
  return TRUE;
}

HINSTANCE GetTicketDocModuleHandle() { return g_module; }

bool IsTicketDocAttached() { return g_attached.load(); }
