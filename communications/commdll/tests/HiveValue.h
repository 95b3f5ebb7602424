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

/// "type:hex data" of value `value` of the key named `key` (its last name) in the user's hive
/// below `root`; empty when there is none.
inline std::string UserHiveValue(std::filesystem::path const& root, std::string const& key, std::string const& value) {
  auto hive = root / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  return Run("sqlite3 -separator : " + hive.string() +
             " \"SELECT v.type, hex(v.data) FROM key_values v JOIN keys k ON v.key = k.id WHERE hex(k.name) = '" +
             Hex16(key) + "' AND hex(v.name) = '" + Hex16(value) + "'\"");
}

}  // namespace tlm::testing
