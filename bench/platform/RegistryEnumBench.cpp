// Enumerating a key's values through RegEnumValueW beside sqlite3 reading the same rows of the
// registry's own database: 1,000, 10,000 and 100,000 values, the cost per value and the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

// One system root for every size, its keys filled once: "SOFTWARE\Bench\<count>" with `count`
// DWORD values "value<i>".
class Keys {
 public:
  static Keys& Get() {
    static Keys keys;
    return keys;
  }
  HKEY Key(int count) {
    auto found = keys_.find(count);
    if (found != keys_.end()) return found->second;
    std::string path = "SOFTWARE\\Bench\\" + std::to_string(count);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, std::u16string(path.begin(), path.end()).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      throw std::runtime_error("cannot create the key");
    for (int i = 0; i < count; ++i) {
      std::string name = "value" + std::to_string(i);
      DWORD data = static_cast<DWORD>(i);
      RegSetValueExW(key, std::u16string(name.begin(), name.end()).c_str(), 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&data), sizeof data);
    }
    keys_[count] = key;
    return key;
  }
  const std::filesystem::path& Root() const { return root_.Path(); }

 private:
  tlm::testing::TempRoot root_;
  std::map<int, HKEY> keys_;
};

// Every value of the key, name and data, by increasing index as callers enumerate.
std::size_t EnumerateRegistry(HKEY key) {
  WCHAR name[64];
  BYTE data[16];
  std::size_t count = 0;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = 64, dataSize = sizeof data, type = 0;
    if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    benchmark::DoNotOptimize(data);
    ++count;
  }
  return count;
}

// The same rows read straight from the registry's database with one prepared statement.
class RawRows {
 public:
  RawRows(const std::filesystem::path& file, int count) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("open");
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db_, "SELECT key FROM key_values GROUP BY key HAVING COUNT(*) = ?", -1, &find, nullptr);
    sqlite3_bind_int(find, 1, count);
    if (sqlite3_step(find) != SQLITE_ROW) throw std::runtime_error("no such key");
    key_ = sqlite3_column_int64(find, 0);
    sqlite3_finalize(find);
    sqlite3_prepare_v2(db_, "SELECT name, type, data FROM key_values WHERE key = ? ORDER BY seq", -1, &rows_, nullptr);
  }
  ~RawRows() {
    sqlite3_finalize(rows_);
    sqlite3_close(db_);
  }
  RawRows(const RawRows&) = delete;
  RawRows& operator=(const RawRows&) = delete;

  std::size_t Read() {
    std::size_t count = 0;
    sqlite3_bind_int64(rows_, 1, key_);
    while (sqlite3_step(rows_) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(rows_, 0));
      benchmark::DoNotOptimize(sqlite3_column_int(rows_, 1));
      benchmark::DoNotOptimize(sqlite3_column_blob(rows_, 2));
      ++count;
    }
    sqlite3_reset(rows_);
    return count;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* rows_ = nullptr;
  sqlite3_int64 key_ = 0;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_RegEnumValue(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  HKEY key = Keys::Get().Key(count);
  for (auto _ : state) {
    if (EnumerateRegistry(key) != static_cast<std::size_t>(count)) state.SkipWithError("short enumeration");
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

void BM_SqliteRows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Keys::Get().Key(count);
  RawRows rows(Keys::Get().Root() / "registry.db", count);
  for (auto _ : state) {
    if (rows.Read() != static_cast<std::size_t>(count)) state.SkipWithError("short read");
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

// Both in each iteration: the ratio of the registry's time to sqlite3's, and each one per value.
void BM_EnumRatio(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  HKEY key = Keys::Get().Key(count);
  RawRows rows(Keys::Get().Root() / "registry.db", count);
  double registry = 0, sqlite = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    EnumerateRegistry(key);
    auto middle = std::chrono::steady_clock::now();
    rows.Read();
    auto end = std::chrono::steady_clock::now();
    registry += Seconds(middle - start);
    sqlite += Seconds(end - middle);
  }
  const double values = static_cast<double>(state.iterations()) * count;
  state.counters["registry_ns_per_value"] = registry / values * 1e9;
  state.counters["sqlite_ns_per_value"] = sqlite / values * 1e9;
  state.counters["ratio"] = sqlite > 0 ? registry / sqlite : 0;
}

}  // namespace

BENCHMARK(BM_RegEnumValue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SqliteRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_EnumRatio)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
