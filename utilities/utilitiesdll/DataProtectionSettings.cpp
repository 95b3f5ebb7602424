// DataProtectionSettings: defaults and the one-time registry read of the protection values.
#include "DataProtectionSettings.h"

#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kKey[] = u"SOFTWARE\\Talmo\\PrinterDriver\\DataProtection";
constexpr std::size_t kMaxEntropy = 1024;

// Three short words with filler bytes between them, as UTF-16LE.
void AppendWord(std::vector<std::uint8_t>& out, char16_t const* word) {
  for (; *word; ++word) {
    out.push_back(static_cast<std::uint8_t>(*word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(*word >> 8));
  }
}

// A REG_BINARY value of the protection key with a length in [minimum, maximum], or `fallback`.
std::vector<std::uint8_t> ReadSetting(char16_t const* name, std::size_t minimum, std::size_t maximum,
                                      std::vector<std::uint8_t> fallback) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return fallback;
  DWORD type = 0, size = 0;
  std::vector<std::uint8_t> value;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY &&
      size >= minimum && size <= maximum) {
    value.resize(size);
    if (RegQueryValueExW(key, name, nullptr, &type, value.data(), &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size >= minimum && size <= value.size())
      value.resize(size);
    else
      value.clear();
  }
  RegCloseKey(key);
  return value.empty() ? fallback : value;
}

}  // namespace

std::vector<std::uint8_t> DataProtectionSettings::DefaultEntropy() {
  std::vector<std::uint8_t> entropy;
  AppendWord(entropy, u"Kestrel");
  entropy.insert(entropy.end(), {0x1F, 0x7E});
  AppendWord(entropy, u"Lantern");
  entropy.insert(entropy.end(), {0x1F, 0x7E});
  AppendWord(entropy, u"Quill");
  return entropy;
}

std::vector<std::uint8_t> DataProtectionSettings::DefaultSimple1Keys() {
  return {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x6B, 0xF4, 0x38, 0xA2, 0x0D, 0x7C, 0xE5, 0x49, 0xB6, 0x24,
          0x8F, 0x53, 0xDA, 0x17, 0x6E, 0xC1, 0x3B, 0x98, 0x05, 0x7A, 0xE3, 0x4C, 0xB0, 0x29, 0x86};
}

std::vector<std::uint8_t> const& DataProtectionSettings::Entropy() {
  static std::vector<std::uint8_t> const entropy = ReadSetting(u"Entropy", 1, kMaxEntropy, DefaultEntropy());
  return entropy;
}

std::vector<std::uint8_t> const& DataProtectionSettings::Simple1Keys() {
  static std::vector<std::uint8_t> const keys =
      ReadSetting(u"Simple1Keys", kSimple1KeyCount, kSimple1KeyCount, DefaultSimple1Keys());
  return keys;
}
