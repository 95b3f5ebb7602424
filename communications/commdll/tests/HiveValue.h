// Test helper: a value of the current user's hive as sqlite3 reads it from the hive's own file,
// so that a test sees what the registry stored, not what the registry answers.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "SnmpdPeer.h"

namespace tlm::testing {

/// The upper-case hex of `text` as UTF-16LE, the form the registry's files keep names in.
inline std::string Hex16(std::string const& text) {
  std::string hex;
  char b[8];
  for (unsigned char c : text) {
    std::snprintf(b, sizeof b, "%02X00", c);
    hex += b;
  }
  return hex;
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

}  // namespace tlm::testing
