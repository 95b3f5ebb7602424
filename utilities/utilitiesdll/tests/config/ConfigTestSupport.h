// Test helpers of the configuration tests: registry values read and written through the platform
// layer, and files of the mapped drive.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../registry/tests/RegistryProbe.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"

namespace configtest {

using registrytest::kBase;
using registrytest::KeyExists;

/// The bytes of a value, or nothing when it is missing.
inline std::optional<std::vector<unsigned char>> ReadValue(HKEY root, std::u16string const& path,
                                                           std::u16string const& name) {
  auto raw = registrytest::ReadRaw(root, path, name);
  if (!raw) return std::nullopt;
  return std::move(raw->bytes);
}

/// A REG_SZ value as text, or nothing.
inline std::optional<std::u16string> ReadString(HKEY root, std::u16string const& path, std::u16string const& name) {
  auto bytes = ReadValue(root, path, name);
  if (!bytes) return std::nullopt;
  std::u16string text(bytes->size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes->data(), text.size() * 2);
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

inline bool WriteValue(HKEY root, std::u16string const& path, std::u16string const& name, DWORD type, void const* data,
                       DWORD size) {
  return RegSetKeyValueW(root, path.c_str(), name.c_str(), type, data, size) == ERROR_SUCCESS;
}

inline bool WriteString(HKEY root, std::u16string const& path, std::u16string const& name, std::u16string const& text) {
  return WriteValue(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
}

/// Writes a file of the mapped drive, creating its folders.
inline void WriteFile(std::u16string const& windowsPath, std::string const& bytes) {
  std::filesystem::path path = tlm::platform::MapPath(windowsPath);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(std::u16string const& windowsPath) {
  std::ifstream in(tlm::platform::MapPath(windowsPath), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace configtest
