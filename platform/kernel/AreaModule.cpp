// AreaModule: opens a heavy area's shared object beside the layer on first use.
#include "kernel/AreaModule.h"

#include <dlfcn.h>

#include <string>

#include "tlmwin/errors.h"

namespace tlm::platform {
namespace {

// The folder of libtlmplatform.so (with its trailing slash), where the areas' objects are built
// and installed; empty when the layer cannot name its own file.
std::string LayerFolder() {
  Dl_info info{};
  static int anchor = 0;
  if (!dladdr(&anchor, &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

AreaModule::~AreaModule() {
  // Opened with RTLD_NODELETE: this only drops the reference, the code stays mapped for the exit
  // handlers that its libraries registered.
  if (handle_) dlclose(handle_);
}

const void* AreaModule::Open() {
  std::call_once(once_, [this] {
    std::string folder = LayerFolder();
    if (folder.empty()) {
      error_ = ERROR_MOD_NOT_FOUND;
      return;
    }
    // Only the layer's own folder: the object is never looked for on a search path.
    handle_ = dlopen((folder + fileName_).c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
      error_ = ERROR_MOD_NOT_FOUND;
      return;
    }
    using EntryFunction = const void* (*)();
    auto entry = reinterpret_cast<EntryFunction>(dlsym(handle_, entryName_));
    entries_ = entry ? entry() : nullptr;
    if (!entries_) error_ = ERROR_PROC_NOT_FOUND;
  });
  if (!entries_) SetLastError(error_);
  return entries_;
}

}  // namespace tlm::platform
