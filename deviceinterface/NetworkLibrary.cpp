// NetworkLibrary: finds the network library's entry table through the module's delay loader.
#include "NetworkLibrary.h"

#include "DllDelayLoader.h"
#include "tlmwin/kernel.h"

namespace {

using EntriesFunction = NetlinkEntries const* (*)();

// The loader's look-up, once; a library found nowhere raises, which here means no table.
NetlinkEntries const* Find() {
  try {
    HMODULE module = DllDelayLoader::Load(kNetlinkLibraryName);
    if (!module) return nullptr;
    auto entries = reinterpret_cast<EntriesFunction>(reinterpret_cast<void*>(GetProcAddress(module, kNetlinkEntriesName)));
    return entries ? entries() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

NetlinkEntries const* NetworkLibrary::Entries() {
  static NetlinkEntries const* const entries = Find();
  return entries;
}
