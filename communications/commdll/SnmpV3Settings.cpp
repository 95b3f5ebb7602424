// SnmpV3Settings: the version 3 account, sealed in the machine's registry, with its defaults.
#include "SnmpV3Settings.h"

#include <vector>

#include "tlmwin/crypt.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kKey[] = u"SOFTWARE\\Talmo\\utility\\snmpv3";
// The account the devices are delivered with; a setting above replaces it.
constexpr char kDefaultSecurityName[] = "Mbplirgo";
constexpr char kDefaultAuthPassphrase[] = "5gorBnKYTqwF82jeuc6h";
constexpr char kDefaultPrivPassphrase[] = "QWTRZ47mpvHkelsod3ub";

std::string ReadSealed(HKEY key, LPCWSTR name, char const* fallback) {
  if (!key) return fallback;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY || !size ||
      size > 4096)
    return fallback;
  std::vector<BYTE> sealed(size);
  if (RegQueryValueExW(key, name, nullptr, &type, sealed.data(), &size) != ERROR_SUCCESS) return fallback;
  DATA_BLOB in{size, sealed.data()};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return fallback;
  std::string text(reinterpret_cast<char const*>(out.pbData), out.cbData);
  volatile BYTE* plain = out.pbData;
  for (DWORD i = 0; i < out.cbData; ++i) plain[i] = 0;
  LocalFree(out.pbData);
  return text.empty() ? std::string(fallback) : text;
}

bool WriteSealed(HKEY key, LPCWSTR name, std::string const& text) {
  DATA_BLOB in{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE,
                        &out))
    return false;
  bool ok = RegSetValueExW(key, name, 0, REG_BINARY, out.pbData, out.cbData) == ERROR_SUCCESS;
  LocalFree(out.pbData);
  return ok;
}

void Wipe(std::string& text) {
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

}  // namespace

SnmpV3Settings SnmpV3Settings::Load() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
  SnmpV3Settings settings;
  settings.securityName = ReadSealed(key, u"SecurityName", kDefaultSecurityName);
  settings.authPassphrase = ReadSealed(key, u"AuthPassphrase", kDefaultAuthPassphrase);
  settings.privPassphrase = ReadSealed(key, u"PrivPassphrase", kDefaultPrivPassphrase);
  if (key) RegCloseKey(key);
  return settings;
}

bool SnmpV3Settings::Store(SnmpV3Settings const& settings) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = WriteSealed(key, u"SecurityName", settings.securityName) &&
            WriteSealed(key, u"AuthPassphrase", settings.authPassphrase) &&
            WriteSealed(key, u"PrivPassphrase", settings.privPassphrase);
  RegCloseKey(key);
  return ok;
}

SnmpV3Settings::~SnmpV3Settings() {
  Wipe(securityName);
  Wipe(authPassphrase);
  Wipe(privPassphrase);
}
