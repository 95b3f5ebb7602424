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

/// Rolls back an open transaction unless it was committed.
class TransactionScope {
 public:
  TransactionScope(SqliteDb& db, const char* begin) : db_(db) { db_.Prepare(begin).Run(); }
  ~TransactionScope() {
    if (open_) sqlite3_exec(db_.Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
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

namespace detail {

// Runs `work` inside a transaction opened by `begin`, again from the start while the database
// is busy, until kBusyTimeout has passed. `work` must only change the database and its own results.
template <class Work>
decltype(auto) RunTransaction(SqliteDb& db, const char* begin, Work&& work) {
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
