// DeviceCredentialDefaults: the placeholder credentials, read from the machine's settings.
#include "DeviceCredentialDefaults.h"

#include <exception>
#include <memory>

#include "RegistryKey.h"
#include "tlmwin/registry.h"

namespace device_credential_defaults {

namespace {

constexpr char16_t kKey[] = u"SOFTWARE\\Talmo\\utility\\credentials";

// A null key, an empty value and a std::exception from the registry classes all end in the
// fallback, so callers get a usable text without handling errors themselves. The registry is read
// again on every call, so a changed setting takes effect at the next one.
CXString Setting(char16_t const* name, char16_t const* fallback) {
  try {
    RegistryKey hive(HKEY_LOCAL_MACHINE, false);
    std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(hive, CXString(kKey), KEY_READ);
    CXString value = key ? key->GetStringValue(name, CXString()) : CXString();
    return value.IsEmpty() ? CXString(fallback) : value;
  } catch (std::exception const&) {
    return CXString(fallback);
  }
}

}  // namespace

CXString UnsetCredential() { return Setting(u"UnsetCredential", u"UNSET_CREDENTIAL"); }

CXString ClearedColorPin() { return Setting(u"ClearedColorPin", u"----"); }

}  // namespace device_credential_defaults
