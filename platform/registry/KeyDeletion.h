// Deleting a key by path, shared by the registry's and the shell's delete functions.
#pragma once

#include "tlmwin/registry.h"

namespace tlm::platform::registry {

/// Deletes the subkey `lpSubKey` of `hKey` (or the key itself for an empty path) in one
/// transaction; without `recursive` a key with subkeys answers ERROR_ACCESS_DENIED. Predefined
/// roots and hives answer ERROR_ACCESS_DENIED. Throws RegistryError on failure.
LSTATUS DeleteKeyAt(HKEY hKey, LPCWSTR lpSubKey, bool recursive);

}  // namespace tlm::platform::registry
