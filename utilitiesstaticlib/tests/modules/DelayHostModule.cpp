// A module with a delay loader of its own, for the loader's tests: its own folder is wherever the
// test copied it, and unloading it runs its loader's unload.
#include <algorithm>
#include <string>

#include "DllDelayLoader.h"

#define TLM_DELAYHOST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The module's process attach, as a deliverable's entry point makes it.
struct ProcessAttach {
  ProcessAttach() { DllDelayLoader::GetModuleInstance().SetLoaded(); }
} g_attach;

}  // namespace

/// The library through this module's loader; throws what the loader throws.
TLM_DELAYHOST_EXPORT HMODULE TlmDelayHostLoad(char const* name) { return DllDelayLoader::Load(name); }

/// The hook itself, for a notification of the caller's choice.
TLM_DELAYHOST_EXPORT HMODULE TlmDelayHostNotify(unsigned notification, char const* name) {
  DelayLoadRequest request{name};
  return DllDelayLoader::GetModuleInstance().DelayLoadNotifyHook(notification, &request);
}

/// The recorded names, each followed by a line feed.
TLM_DELAYHOST_EXPORT void TlmDelayHostLoadedNames(std::string* names) {
  names->clear();
  for (std::string const& name : DllDelayLoader::GetModuleInstance().GetLoadedNames()) *names += name + "\n";
}

TLM_DELAYHOST_EXPORT bool TlmDelayHostBaseLoaded() { return DllDelayLoader::GetModuleInstance().IsBaseLoaded(); }
