// Helpers of the registry tests: a key closed at the end of its scope, value bytes, data patterns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace tlm::testing {

/// An HKEY that is closed when the object ends.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() { Reset(); }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY* Out() {
    Reset();
    return &key_;
  }
  HKEY Get() const { return key_; }
  /// Gives up the handle without closing it.
  HKEY Release() {
    HKEY key = key_;
    key_ = nullptr;
    return key;
  }
  void Reset() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

/// Creates (or opens) `path` below `root` with all rights; null when that fails.
inline LSTATUS CreateKey(HKEY root, const char16_t* path, ScopedKey& key, REGSAM access = KEY_ALL_ACCESS,
                         DWORD options = REG_OPTION_NON_VOLATILE, DWORD* disposition = nullptr) {
  return RegCreateKeyExW(root, path, 0, nullptr, options, access, nullptr, key.Out(), disposition);
}

/// The bytes of a text, with its terminator unless told otherwise.
inline std::vector<BYTE> TextBytes(std::u16string_view text, bool terminated = true) {
  std::u16string copy(text);
  const auto* begin = reinterpret_cast<const BYTE*>(copy.c_str());
  return std::vector<BYTE>(begin, begin + (copy.size() + (terminated ? 1 : 0)) * sizeof(char16_t));
}

inline std::vector<BYTE> DwordBytes(DWORD value) {
  const auto* begin = reinterpret_cast<const BYTE*>(&value);
  return std::vector<BYTE>(begin, begin + sizeof value);
}

inline LSTATUS SetValue(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

/// The data of a value, empty when it cannot be read.
inline std::vector<BYTE> QueryBytes(HKEY key, const char16_t* name, DWORD* type = nullptr) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return {};
  std::vector<BYTE> data(size);
  if (RegQueryValueExW(key, name, nullptr, type, data.data(), &size) != ERROR_SUCCESS) return {};
  data.resize(size);
  return data;
}

/// The test pattern of value `index` written by `writer`: `size` bytes that differ per value.
inline std::vector<BYTE> Pattern(std::string_view writer, unsigned index, std::size_t size) {
  std::uint32_t seed = 2166136261u;
  for (char c : writer) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
  seed ^= index * 2654435761u;
  std::vector<BYTE> data(size);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    data[i] = static_cast<BYTE>(seed >> 24);
  }
  return data;
}

/// The name of value `index` written by `writer`.
inline std::u16string PatternName(std::string_view writer, unsigned index) {
  std::string name = std::string(writer) + "-" + std::to_string(index);
  return std::u16string(name.begin(), name.end());
}

}  // namespace tlm::testing
