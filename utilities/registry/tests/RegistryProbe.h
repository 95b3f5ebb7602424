// Test helper: reads and writes registry values through the platform's own Reg* calls, so that
// tests see what the code under test stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace registrytest {

/// The driver's versioned per-user key, as the registry holds it.
inline constexpr char16_t kBase[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\";

struct RawValue {
  DWORD type = REG_NONE;
  std::vector<unsigned char> bytes;
};

/// The type and bytes of `name` in `path` below `root`, or nothing when it is missing.
inline std::optional<RawValue> ReadRaw(HKEY root, std::u16string const& path, std::u16string const& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  RawValue value;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.bytes.resize(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.bytes.data(), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

/// Writes a raw value, creating the key.
inline bool WriteRaw(HKEY root, std::u16string const& path, std::u16string const& name, DWORD type,
                     std::vector<unsigned char> const& bytes) {
  return RegSetKeyValueW(root, path.c_str(), name.c_str(), type, bytes.empty() ? nullptr : bytes.data(),
                         static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

inline bool KeyExists(HKEY root, std::u16string const& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

/// The text in ASCII for failure messages (other characters as '?').
inline std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

/// The UTF-16 bytes of a text with its terminator.
inline std::vector<unsigned char> TextBytes(std::u16string const& text) {
  std::vector<unsigned char> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace registrytest
