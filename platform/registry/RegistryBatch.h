// One write transaction around several registry calls of a thread, for records that must be
// written whole or not at all.
#pragma once

#include "tlmwin/errors.h"
#include "tlmwin/types.h"

namespace tlm::platform::registry {

class SqliteDb;

/// While it lives, every registry call of the calling thread on the machine's registry of the
/// system root (HKEY_LOCAL_MACHINE and HKEY_USERS\.DEFAULT) belongs to one write transaction:
/// `Commit` makes them visible at once, and ending the scope without it (or the process dying)
/// leaves nothing of them. Other processes' writes wait meanwhile. A batch opened while another
/// is open on the thread joins it: only the outer one commits.
class RegistryBatch {
 public:
  RegistryBatch();
  /// A batch on the database that holds `key` and its subkey `subKey` (the machine's, or a
  /// user's hive): HKEY_CURRENT_USER's is the user's hive file.
  RegistryBatch(HKEY key, LPCWSTR subKey);
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;

  /// ERROR_SUCCESS when the transaction is open, else why it could not be begun.
  LSTATUS Status() const { return status_; }
  /// Commits (for the outer batch); answers ERROR_SUCCESS or why the changes were not kept.
  LSTATUS Commit();

 private:
  // Begins the transaction on `db`, or joins the one open there.
  LSTATUS Begin(SqliteDb& db);

  SqliteDb* db_ = nullptr;
  LSTATUS status_ = ERROR_SUCCESS;
  bool outer_ = false;
  bool open_ = false;
};

}  // namespace tlm::platform::registry
