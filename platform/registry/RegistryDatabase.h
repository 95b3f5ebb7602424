// The registry database of a system root: its connection for the calling thread, schema and boot state.
#pragma once

#include <filesystem>
#include <string>

#include "registry/SqliteDb.h"

namespace tlm::platform::registry {

/// Row ids of the hive roots the schema creates.
inline constexpr std::int64_t kMachineRootId = 1;
inline constexpr std::int64_t kUsersRootId = 2;

/// The registry database of one system root (<root>/registry.db).
class RegistryDatabase {
 public:
  /// The connection of the calling thread to the registry of `root`, opened on first use (with
  /// its schema created and the volatile keys of an earlier boot removed). Connections of this
  /// thread to other roots are dropped when the process's system root changes.
  static SqliteDb& For(const std::filesystem::path& root);
  /// The boot that volatile keys created now belong to; call inside a transaction.
  static std::string CurrentBoot(SqliteDb& db);
  /// Ends the current boot: volatile keys vanish; call inside a write transaction.
  static void EndBoot(SqliteDb& db);
};

}  // namespace tlm::platform::registry
