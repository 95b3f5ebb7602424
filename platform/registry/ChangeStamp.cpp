// The change stamp of a registry database: SQLite's data version (other connections' commits)
// and the connection's own count of changed rows, tied to the connection they were read on.
#include <sqlite3.h>

#include "registry/ApiGuard.h"
#include "registry/Hive.h"
#include "registry/RegistryDatabase.h"
#include "registry/RegistryError.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"

namespace tlm::platform {

LSTATUS RegistryGetChangeStamp(HKEY root, RegistryChangeStamp* stamp) {
  return registry::Guarded([&]() -> LSTATUS {
    registry::Require(stamp != nullptr, ERROR_INVALID_PARAMETER);
    const bool machine = root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_CONFIG;
    registry::Require(machine || root == HKEY_CURRENT_USER, ERROR_INVALID_HANDLE);
    std::filesystem::path systemRoot = SystemRoot::Path();
    registry::Hive hive = machine ? registry::Hive::Machine() : registry::Hive::UserHive(CurrentUserSid());
    registry::SqliteDb* db = hive.kind != registry::Hive::Kind::User
                                 ? &registry::RegistryDatabase::For(systemRoot)
                                 : registry::RegistryDatabase::ForUserHive(systemRoot, hive.owner, true);
    registry::Require(db != nullptr, ERROR_KEY_DELETED);
    // The data version moves with every commit of another connection, in this process or another,
    // but not with the connection's own: those the change count gives.
    auto version = db->Prepare("PRAGMA data_version");
    registry::Require(version.Step(), ERROR_REGISTRY_IO_FAILED);
    stamp->connection = db->Serial();
    stamp->others = version.Int(0);
    stamp->own = sqlite3_total_changes64(db->Raw());
    return ERROR_SUCCESS;
  });
}

}  // namespace tlm::platform
