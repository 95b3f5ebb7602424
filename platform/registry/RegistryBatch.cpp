// Batches of registry calls: BEGIN IMMEDIATE on the thread's connection, which the calls inside
// join instead of beginning transactions of their own; and the public transaction over them.
#include "registry/RegistryBatch.h"

#include <chrono>
#include <thread>

#include "registry/ApiGuard.h"
#include "registry/KeyHandle.h"
#include "registry/KeyPath.h"
#include "registry/RegistryDatabase.h"
#include "registry/Transaction.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/registry.h"

namespace tlm::platform::registry {

RegistryBatch::RegistryBatch() {
  status_ = Guarded([&]() -> LSTATUS { return Begin(RegistryDatabase::For(SystemRoot::Path())); });
}

RegistryBatch::RegistryBatch(HKEY key, LPCWSTR subKey) {
  status_ = Guarded([&]() -> LSTATUS {
    auto names = SplitKeyPath(subKey);
    return Begin(Route(ResolveKey(key), names).Db());
  });
}

LSTATUS RegistryBatch::Begin(SqliteDb& db) {
  db_ = &db;
  if (InTransaction(db)) return ERROR_SUCCESS;  // joins the batch already open
  auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
  for (;;) {
    try {
      db.Prepare("BEGIN IMMEDIATE").Run();
      outer_ = open_ = true;
      return ERROR_SUCCESS;
    } catch (const BusyError&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

RegistryBatch::~RegistryBatch() {
  if (open_) RollBack(*db_);
}

LSTATUS RegistryBatch::Commit() {
  if (status_ != ERROR_SUCCESS) return status_;
  if (!outer_) return ERROR_SUCCESS;
  if (!open_) return ERROR_INVALID_FUNCTION;
  open_ = false;
  // A failure inside may have ended the transaction already: then nothing of it is kept.
  if (!InTransaction(*db_)) {
    RollBack(*db_);
    return ERROR_REGISTRY_IO_FAILED;
  }
  LSTATUS status = Guarded([&]() -> LSTATUS {
    db_->Prepare("COMMIT").Run();
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) RollBack(*db_);
  return status;
}

}  // namespace tlm::platform::registry

namespace tlm::platform {

RegistryTransaction::RegistryTransaction(HKEY key, LPCWSTR subKey)
    : batch_(new registry::RegistryBatch(key, subKey)) {}

RegistryTransaction::~RegistryTransaction() { delete batch_; }

LSTATUS RegistryTransaction::Status() const { return batch_->Status(); }

LSTATUS RegistryTransaction::Commit() { return batch_->Commit(); }

}  // namespace tlm::platform
