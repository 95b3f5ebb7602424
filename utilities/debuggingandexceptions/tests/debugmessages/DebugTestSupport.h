// Helpers of the debug-message tests: a fresh system root per test, the debug configuration key,
// and reading a log file back.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace debugtest {

inline constexpr char16_t kConfigKey[] = u"SOFTWARE\\Talmo\\OrlenthDebugConfig";

/// The configuration key, created when missing; closed at the end of the scope.
class ConfigKey {
 public:
  ConfigKey() { EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kConfigKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr), ERROR_SUCCESS); }
  ~ConfigKey() { RegCloseKey(key_); }
  ConfigKey(ConfigKey const&) = delete;
  ConfigKey& operator=(ConfigKey const&) = delete;
  HKEY get() const { return key_; }

  void SetBool(char16_t const* name, bool value) {
    BYTE byte = value ? 1 : 0;
    ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_BINARY, &byte, 1), ERROR_SUCCESS);
  }
  void SetDword(char16_t const* name, DWORD value) {
    ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&value), 4), ERROR_SUCCESS);
  }
  void SetString(char16_t const* name, std::u16string const& value) {
    ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<BYTE const*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
  }

 private:
  HKEY key_ = nullptr;
};

/// A test with its own system root.
class RootTest : public ::testing::Test {
 protected:
  std::filesystem::path const& Root() const { return root_.Path(); }

 private:
  tlm::testing::TempRoot root_;
};

/// UTF-8 of a UTF-16 text, for failure messages.
inline std::string Narrow(std::u16string_view text) { return tlm::platform::Utf16ToUtf8(text); }

/// The whole content of a file, or the empty text.
inline std::string ReadFile(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

/// The CR LF-terminated lines of a text, without their ends.
inline std::vector<std::string> SplitLines(std::string const& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace debugtest
