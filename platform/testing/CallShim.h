// Test helper of the programs that put their own definitions of a few platform calls in front of
// the layer's: the definition a shim hands the call on to, and fresh hooks for one test.
#pragma once

#include <dlfcn.h>

namespace tlm::testing {

/// The next definition of `name` after the program's own: the platform layer's function.
template <class F>
F NextDefinition(char const* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

/// Puts fresh hooks in place of those `Current` answers for a test and resets them at its end.
template <class Hooks, Hooks& (*Current)()>
class HookScope {
 public:
  HookScope() { Current() = Hooks(); }
  ~HookScope() { Current() = Hooks(); }
  HookScope(HookScope const&) = delete;
  HookScope& operator=(HookScope const&) = delete;
  Hooks& operator*() { return Current(); }
  Hooks* operator->() { return &Current(); }
};

}  // namespace tlm::testing
