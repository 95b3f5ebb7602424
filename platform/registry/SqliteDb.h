// One SQLite connection with its cache of prepared statements, and the statement cursor over it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "registry/KeyCache.h"
#include "tlmwin/types.h"

namespace tlm::platform::registry {

class SqliteDb;

/// A prepared statement in use: bind, step, read columns. A cached statement goes back to its
/// connection (reset, bindings cleared) when this object ends; SQLite failures throw RegistryError.
class Statement {
 public:
  /// Uses `stmt` of `db`; `inUse` is the cache's mark of a cached statement, null for one owned here.
  Statement(SqliteDb& db, sqlite3_stmt* stmt, bool* inUse);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;

  Statement& Bind(int index, std::int64_t value);
  /// Binds bytes; an empty span binds an empty blob, never NULL.
  Statement& Bind(int index, std::span<const std::uint8_t> bytes);
  Statement& Bind(int index, std::string_view text);
  Statement& BindNull(int index);
  /// Runs to the next row: true when there is one, false when done.
  bool Step();
  /// Runs a statement that answers no rows.
  void Run();

  std::int64_t Int(int column) const;
  bool IsNull(int column) const;
  /// The bytes of a column, valid until the next Step.
  std::span<const std::uint8_t> Blob(int column) const;
  std::string_view Text(int column) const;

 private:
  SqliteDb* db_;
  sqlite3_stmt* stmt_;
  bool* inUse_;
};

/// One connection to a database file, for the use of one thread.
class SqliteDb {
 public:
  /// Opens (creating) the file; throws RegistryError when it cannot be opened.
  explicit SqliteDb(const std::filesystem::path& file);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  /// Runs SQL text without parameters (pragmas, transaction control, schema).
  void Exec(const char* sql);
  /// A statement for `sql`, prepared once and reused; a statement already in use is prepared anew.
  Statement Prepare(std::string_view sql);
  /// Throws the RegistryError that an SQLite result stands for, unless it is a success.
  void Check(int rc) const;
  sqlite3* Raw() const { return db_; }
  /// This connection's number, given to no other connection of the process.
  std::uint64_t Serial() const { return serial_; }
  /// What this connection remembers of keys between calls.
  KeyCache& Keys() { return keys_; }
  /// For a user's hive: the connection to its machine's database, which keeps the boot, opened
  /// when first asked for; else this.
  SqliteDb& Machine() { return machine_ ? machine_() : *this; }
  /// True for the machine's database itself, false for a user's hive.
  bool IsMachine() const { return !machine_; }
  /// Makes this a user's hive whose machine connection `machine` answers.
  void SetMachine(std::function<SqliteDb&()> machine) { machine_ = std::move(machine); }

 private:
  sqlite3* db_ = nullptr;
  std::uint64_t serial_ = 0;
  KeyCache keys_;
  std::function<SqliteDb&()> machine_;
  struct CachedStatement {
    sqlite3_stmt* stmt;
    bool inUse;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, CachedStatement, TextHash, std::equal_to<>> cache_;
};

/// The Win32 error code of an SQLite result code.
LONG ErrorFromSqlite(int rc);

}  // namespace tlm::platform::registry
