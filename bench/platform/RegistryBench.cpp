// Registry values against raw SQLite: RegSetValueExW + RegQueryValueExW beside a prepared insert + select.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

// Sets and reads back one value of `size` bytes through the registry, once per iteration.
void RegistrySetQuery(benchmark::State& state, DWORD type, std::size_t size) {
  tlm::testing::TempRoot root;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    state.SkipWithError("cannot create the key");
    return;
  }
  std::vector<BYTE> data(size, 0x5A), back(size);
  for (auto _ : state) {
    data[0] = static_cast<BYTE>(data[0] + 1);
    RegSetValueExW(key, u"Value", 0, type, data.data(), static_cast<DWORD>(data.size()));
    DWORD got = static_cast<DWORD>(back.size());
    RegQueryValueExW(key, u"Value", nullptr, nullptr, back.data(), &got);
    benchmark::DoNotOptimize(back.data());
  }
  RegCloseKey(key);
}

// The same bytes through SQLite alone: one table, prepared statements, one commit per write,
// with the registry's journal settings.
class RawSqlite {
 public:
  explicit RawSqlite(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = NORMAL");
    Exec("CREATE TABLE v(name TEXT PRIMARY KEY, data BLOB NOT NULL)");
    Prepare("INSERT INTO v(name, data) VALUES ('Value', ?) ON CONFLICT(name) DO UPDATE SET data = excluded.data",
            &insert_);
    Prepare("SELECT data FROM v WHERE name = 'Value'", &select_);
  }
  ~RawSqlite() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(select_);
    sqlite3_close(db_);
  }
  RawSqlite(const RawSqlite&) = delete;
  RawSqlite& operator=(const RawSqlite&) = delete;

  void Set(const std::vector<BYTE>& data) {
    sqlite3_bind_blob(insert_, 1, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
    sqlite3_step(insert_);
    sqlite3_reset(insert_);
  }
  void Get(std::vector<BYTE>& out) {
    if (sqlite3_step(select_) == SQLITE_ROW) {
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(select_, 0));
      if (size <= out.size()) std::memcpy(out.data(), sqlite3_column_blob(select_, 0), size);
    }
    sqlite3_reset(select_);
  }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
  }
  void Prepare(const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

void SqliteSetQuery(benchmark::State& state, std::size_t size) {
  tlm::testing::TempRoot root;
  RawSqlite db(root.Path() / "raw.db");
  std::vector<BYTE> data(size, 0x5A), back(size);
  for (auto _ : state) {
    data[0] = static_cast<BYTE>(data[0] + 1);
    db.Set(data);
    db.Get(back);
    benchmark::DoNotOptimize(back.data());
  }
}

void BM_Reg_Dword(benchmark::State& state) { RegistrySetQuery(state, REG_DWORD, sizeof(DWORD)); }
void BM_Sqlite_Dword(benchmark::State& state) { SqliteSetQuery(state, sizeof(DWORD)); }
void BM_Reg_Binary4K(benchmark::State& state) { RegistrySetQuery(state, REG_BINARY, 4096); }
void BM_Sqlite_Binary4K(benchmark::State& state) { SqliteSetQuery(state, 4096); }

}  // namespace

BENCHMARK(BM_Reg_Dword);
BENCHMARK(BM_Sqlite_Dword);
BENCHMARK(BM_Reg_Binary4K);
BENCHMARK(BM_Sqlite_Binary4K);
