// SqliteLibrary: SQLite, which only the registry calls, opened with the registry's first
// connection instead of with the layer, so that a process that reads no key neither loads nor
// binds it.
#pragma once

namespace tlm::platform::registry {

class SqliteLibrary {
 public:
  /// Opens SQLite once per process; whether it is open. Every call of SQLite by the layer goes
  /// through SqliteLibrary.cpp's forwarders, which open it on the first connection.
  static bool Load();
};

}  // namespace tlm::platform::registry
