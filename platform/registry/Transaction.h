// Transactions of the registry database: each write is one BEGIN IMMEDIATE ... COMMIT, tried again while busy.
#pragma once

#include <chrono>
#include <thread>
#include <type_traits>
#include <utility>

#include "registry/RegistryError.h"
#include "registry/SqliteDb.h"

namespace tlm::platform::registry {

/// How long a transaction keeps trying while other processes hold the database.
inline constexpr std::chrono::milliseconds kBusyTimeout{10000};

/// Rolls back the connection's transaction. What the connection remembered of keys is dropped,
/// since change counts seen inside the transaction may come again for other contents.
inline void RollBack(SqliteDb& db) {
  if (sqlite3_get_autocommit(db.Raw()) == 0) sqlite3_exec(db.Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
  db.Keys() = KeyCache{};
}

/// Rolls back an open transaction unless it was committed.
class TransactionScope {
 public:
  TransactionScope(SqliteDb& db, const char* begin) : db_(db) { db_.Prepare(begin).Run(); }
  ~TransactionScope() {
    if (open_) RollBack(db_);
  }
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;
  void Commit() {
    db_.Prepare("COMMIT").Run();
    open_ = false;
  }

 private:
  SqliteDb& db_;
  bool open_ = true;
};

/// True while the connection is inside a transaction: a batch of the thread's calls is open.
inline bool InTransaction(SqliteDb& db) { return sqlite3_get_autocommit(db.Raw()) == 0; }

namespace detail {

// Runs `work` inside a transaction opened by `begin`, again from the start while the database
// is busy, until kBusyTimeout has passed; inside an open batch, as part of it. `work` must only change the database and its own results.
template <class Work>
decltype(auto) RunTransaction(SqliteDb& db, const char* begin, Work&& work) {
  if (InTransaction(db)) return work();  // part of the batch that is open
  auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    try {
      TransactionScope scope(db, begin);
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        scope.Commit();
        return;
      } else {
        decltype(auto) result = work();
        scope.Commit();
        return result;
      }
    } catch (const BusyError&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(32)) pause *= 2;
  }
}

}  // namespace detail

/// Runs `work` as one write transaction and answers its result.
template <class Work>
decltype(auto) WriteTransaction(SqliteDb& db, Work&& work) {
  return detail::RunTransaction(db, "BEGIN IMMEDIATE", std::forward<Work>(work));
}

/// Runs `work` on one consistent snapshot of the database and answers its result.
template <class Work>
decltype(auto) ReadTransaction(SqliteDb& db, Work&& work) {
  return detail::RunTransaction(db, "BEGIN", std::forward<Work>(work));
}

}  // namespace tlm::platform::registry
