// Reading one value of HKLM or HKCU through the registry (open the key, read, close; read on an open
// key; RegGetValueW) beside one keyed sqlite3 SELECT of the same row of its file, and their ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

constexpr const char16_t* kKeyPath = u"SOFTWARE\\Bench\\Read";

// A fresh root whose key "SOFTWARE\Bench\Read" of `top` (HKLM or HKCU) holds a few DWORD values,
// "Value" last.
class ReadRoot {
 public:
  explicit ReadRoot(HKEY top) : top_(top) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(top, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      throw std::runtime_error("cannot create the key");
    DWORD data = 7;
    for (const char16_t* name : {u"First", u"Second", u"Third", u"Value"})
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
  }
  /// The file that holds the key: the machine's database or the user's hive.
  std::filesystem::path Database() const {
    if (top_ != HKEY_CURRENT_USER) return root_.Path() / "registry.db";
    return root_.Path() / "hives" / ("S-1-22-1-" + std::to_string(geteuid())) / "ntuser.db";
  }

 private:
  tlm::testing::TempRoot root_;
  HKEY top_;
};

// The peer: its own connection to the registry's file, one prepared keyed SELECT of the row.
class RawRead {
 public:
  explicit RawRead(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("open");
    sqlite3_stmt* find = nullptr;
    Prepare("SELECT key, upper FROM key_values ORDER BY id DESC LIMIT 1", &find);
    if (sqlite3_step(find) != SQLITE_ROW) throw std::runtime_error("no value");
    key_ = sqlite3_column_int64(find, 0);
    auto* upper = static_cast<const unsigned char*>(sqlite3_column_blob(find, 1));
    upper_.assign(upper, upper + sqlite3_column_bytes(find, 1));
    sqlite3_finalize(find);
    Prepare("SELECT type, data FROM key_values WHERE key = ? AND upper = ?", &select_);
  }
  ~RawRead() {
    sqlite3_finalize(select_);
    sqlite3_close(db_);
  }
  RawRead(const RawRead&) = delete;
  RawRead& operator=(const RawRead&) = delete;

  DWORD Read() {
    DWORD out = 0;
    sqlite3_bind_int64(select_, 1, key_);
    sqlite3_bind_blob(select_, 2, upper_.data(), static_cast<int>(upper_.size()), SQLITE_STATIC);
    if (sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_bytes(select_, 1) == sizeof out)
      std::memcpy(&out, sqlite3_column_blob(select_, 1), sizeof out);
    sqlite3_reset(select_);
    return out;
  }

 private:
  void Prepare(const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_int64 key_ = 0;
  std::vector<unsigned char> upper_;
};

DWORD QueryOpen(HKEY key) {
  DWORD out = 0, size = sizeof out;
  RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(&out), &size);
  return out;
}

DWORD OpenQueryClose(HKEY top) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(top, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD out = QueryOpen(key);
  RegCloseKey(key);
  return out;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs `ours` and the peer's read in each iteration: each one's time per read and the ratio.
template <class Ours>
void Ratio(benchmark::State& state, HKEY top, Ours&& ours) {
  ReadRoot root(top);
  RawRead raw(root.Database());
  double registry = 0, sqlite = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (ours() != 7) state.SkipWithError("registry read failed");
    auto middle = std::chrono::steady_clock::now();
    if (raw.Read() != 7) state.SkipWithError("sqlite read failed");
    auto end = std::chrono::steady_clock::now();
    registry += Seconds(middle - start);
    sqlite += Seconds(end - middle);
  }
  const double reads = static_cast<double>(state.iterations());
  state.counters["registry_ns"] = registry / reads * 1e9;
  state.counters["sqlite_ns"] = sqlite / reads * 1e9;
  state.counters["ratio"] = sqlite > 0 ? registry / sqlite : 0;
}

// The root's handle by the benchmark's argument: 0 for HKEY_LOCAL_MACHINE, 1 for HKEY_CURRENT_USER.
HKEY Top(const benchmark::State& state) { return state.range(0) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

void BM_ReadOpenKeyRatio(benchmark::State& state) {
  HKEY top = Top(state), key = nullptr;
  Ratio(state, top, [&] {
    if (!key) RegOpenKeyExW(top, kKeyPath, 0, KEY_READ, &key);
    return QueryOpen(key);
  });
  RegCloseKey(key);
}

void BM_OpenReadCloseRatio(benchmark::State& state) {
  HKEY top = Top(state);
  Ratio(state, top, [&] { return OpenQueryClose(top); });
}

void BM_GetValueRatio(benchmark::State& state) {
  HKEY top = Top(state);
  Ratio(state, top, [&] {
    DWORD out = 0, size = sizeof out;
    RegGetValueW(top, kKeyPath, u"Value", RRF_RT_REG_DWORD, nullptr, &out, &size);
    return out;
  });
}

// A value that is not there, of a key that is not there: what a driver's optional settings mostly
// meet. HKCU beside HKLM in one run, each read timed, and their ratio (an HKCU read should cost
// no more than twice an HKLM one).
void BM_MissingValueRatio(benchmark::State& state) {
  ReadRoot root(HKEY_CURRENT_USER);  // one fresh root; the user's hive made
  auto missing = [&](HKEY top) {
    DWORD out = 0, size = sizeof out;
    if (RegGetValueW(top, u"SOFTWARE\\Bench\\Missing", u"Value", RRF_RT_REG_DWORD, nullptr, &out, &size) !=
        ERROR_FILE_NOT_FOUND)
      state.SkipWithError("a missing value was found");
  };
  double hklm = 0, hkcu = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    missing(HKEY_LOCAL_MACHINE);
    auto middle = std::chrono::steady_clock::now();
    missing(HKEY_CURRENT_USER);
    auto end = std::chrono::steady_clock::now();
    hklm += Seconds(middle - start);
    hkcu += Seconds(end - middle);
  }
  const double reads = static_cast<double>(state.iterations());
  state.counters["hklm_ns"] = hklm / reads * 1e9;
  state.counters["hkcu_ns"] = hkcu / reads * 1e9;
  state.counters["hkcu_to_hklm"] = hklm > 0 ? hkcu / hklm : 0;
}

}  // namespace

BENCHMARK(BM_MissingValueRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadOpenKeyRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenReadCloseRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetValueRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
