// Test hooks around RegSetValueExW and RegOpenCurrentUser (see RegistryShim.h).
#include "RegistryShim.h"

#include <string_view>

#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace registryshim {

Hooks& Current() {
  static Hooks hooks;
  return hooks;
}

}  // namespace registryshim

using tlm::testing::NextDefinition;

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  static auto next = NextDefinition<LSTATUS (*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD)>("RegSetValueExW");
  LPCWSTR failing = registryshim::Current().failWritesOf;
  if (failing && lpValueName && std::u16string_view(failing) == std::u16string_view(lpValueName))
    return ERROR_ACCESS_DENIED;
  return next(hKey, lpValueName, Reserved, dwType, lpData, cbData);
}

LSTATUS RegOpenCurrentUser(REGSAM samDesired, PHKEY phkResult) {
  static auto next = NextDefinition<LSTATUS (*)(REGSAM, PHKEY)>("RegOpenCurrentUser");
  return next(registryshim::Current().readOnlyCurrentUser ? REGSAM{KEY_READ} : samDesired, phkResult);
}
