// The registry database of a system root: its connection for the calling thread, schema and boot state.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "registry/SqliteDb.h"

namespace tlm::platform::registry {

/// Row ids of the hive roots the schema creates.
inline constexpr std::int64_t kMachineRootId = 1;
inline constexpr std::int64_t kUsersRootId = 2;

/// The registry databases of one system root: the machine's (<root>/registry.db: HKEY_LOCAL_MACHINE,
/// HKEY_USERS with .DEFAULT and a key per loaded user's hive) and one file per user's hive.
class RegistryDatabase {
 public:
  /// The connection of the calling thread to the registry of `root`, opened on first use (with
  /// its schema created and the volatile keys of an earlier boot removed). Connections of this
  /// thread to other roots are dropped when the process's system root changes.
  static SqliteDb& For(const std::filesystem::path& root);
  /// Whether the calling thread holds its connection to the machine's database of `root` (not
  /// opening it).
  static bool MachineOpen(const std::filesystem::path& root);
  /// The connection of the calling thread to the hive file of the user `sid` (upper-cased SID
  /// text) of `root`. With `load` the hive is made on first use and listed below HKEY_USERS;
  /// without, null when it was never made (or `sid` names no hive file). Throws
  /// ERROR_ACCESS_DENIED when the file is not kept to its user.
  static SqliteDb* ForUserHive(const std::filesystem::path& root, const std::u16string& sid, bool load);
  /// Connections to every user's hive of `root` that this process may open.
  static std::vector<SqliteDb*> UserHives(const std::filesystem::path& root);
  /// The boot that volatile keys created now belong to; call inside a transaction.
  static std::string CurrentBoot(SqliteDb& db);
  /// Ends the current boot: volatile keys vanish; call inside a write transaction.
  static void EndBoot(SqliteDb& db);
};

}  // namespace tlm::platform::registry
