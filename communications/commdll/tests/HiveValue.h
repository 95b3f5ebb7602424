// Test helper: a value of the current user's hive as sqlite3 reads it from the hive's own file,
// so that a test sees what the registry stored, not what the registry answers.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SnmpdPeer.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {

/// The upper-case hex of the UTF-8 `text` as UTF-16LE, the form the registry's files keep names in.
inline std::string Hex16(std::string const& text) {
  std::string hex;
  char b[8];
  for (char16_t c : platform::Utf8ToUtf16(text)) {
    std::snprintf(b, sizeof b, "%02X%02X", c & 0xFF, c >> 8);
    hex += b;
  }
  return hex;
}

/// The UTF-8 text of a name that sqlite3 gave as the hex of its UTF-16LE form.
inline std::string FromHex16(std::string const& hex) {
  std::u16string name;
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
    name.push_back(static_cast<char16_t>(std::stoul(hex.substr(i + 2, 2) + hex.substr(i, 2), nullptr, 16)));
  return platform::Utf16ToUtf8(name);
}

/// The text UserHiveValue gives for a 32-bit value: type 4 and its little-endian bytes.
inline std::string HiveDword(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "4:%02lX%02lX%02lX%02lX", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                (value >> 24) & 0xFF);
  return text;
}

/// "type:hex data" of value `value` of the key named `key` (its last name) in the user's hive
/// below `root`; empty when there is none.
inline std::string UserHiveValue(std::filesystem::path const& root, std::string const& key, std::string const& value) {
  auto hive = root / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  return RunProgram({"sqlite3", "-separator", ":", hive.string(),
                     "SELECT v.type, hex(v.data) FROM key_values v JOIN keys k ON v.key = k.id WHERE hex(k.name) = '" +
                         Hex16(key) + "' AND hex(v.name) = '" + Hex16(value) + "'"})
      .output;
}

/// The names of sqlite3's rows of one hex UTF-16LE name each.
inline std::vector<std::string> NamesFromHex16Rows(std::string const& rows) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t end; (end = rows.find('\n', start)) != std::string::npos; start = end + 1)
    names.push_back(FromHex16(rows.substr(start, end - start)));
  if (start < rows.size()) names.push_back(FromHex16(rows.substr(start)));
  return names;
}

/// The names of the subkeys of the key named `parent` (its last name) in the user's hive below
/// `root`, as the hive's file holds them (as written), in the order they were made.
inline std::vector<std::string> UserHiveSubkeys(std::filesystem::path const& root, std::string const& parent) {
  auto hive = root / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  std::string const rows = RunProgram({"sqlite3", hive.string(),
                                       "SELECT hex(k.name) FROM keys k JOIN keys p ON k.parent = p.id WHERE hex(p.name) = '" +
                                           Hex16(parent) + "' ORDER BY k.id"})
                               .output;
  return NamesFromHex16Rows(rows);
}

/// The names of the values of the key named `key` (its last name) in the user's hive below
/// `root`, as written, in the order they were made.
inline std::vector<std::string> UserHiveValueNames(std::filesystem::path const& root, std::string const& key) {
  auto hive = root / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  std::string const rows = RunProgram({"sqlite3", hive.string(),
                                       "SELECT hex(v.name) FROM key_values v JOIN keys k ON v.key = k.id WHERE hex(k.name) = '" +
                                           Hex16(key) + "' ORDER BY v.seq"})
                               .output;
  return NamesFromHex16Rows(rows);
}

}  // namespace tlm::testing
