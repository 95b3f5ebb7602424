// Test hooks around RegSetValueExW and RegOpenCurrentUser: this program's own definitions take
// the calls that tlmbase makes and hand them on to the platform layer, unless a test asks for a
// failing write or a per-user hive that may only be read.
#pragma once

#include "CallShim.h"
#include "tlmwin/types.h"

namespace registryshim {

struct Hooks {
  /// Writes of values with this name (compared exactly) fail with ERROR_ACCESS_DENIED.
  LPCWSTR failWritesOf = nullptr;
  /// RegOpenCurrentUser hands out a handle with KEY_READ only.
  bool readOnlyCurrentUser = false;
};

Hooks& Current();

/// Fresh hooks for one test, removed at its end.
using Scope = tlm::testing::HookScope<Hooks, Current>;

}  // namespace registryshim
