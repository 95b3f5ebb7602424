// Start-up cost of tlmhost: one `tlmhost reg add` process beside one `sqlite3` process that inserts
// one row, both started with posix_spawn and waited for, alternately, so that load on the machine
// falls on both alike. The registry is SQLite in WAL mode, so the peer's database is asked for
// that journal mode too ("wal", with the sqlite3 program's own synchronous setting); "rollback" is
// the sqlite3 program's default journal, for comparison. The counters give each process's median time and their ratio: the median, because
// a process's time on a shared machine has a long tail of waits that neither program causes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../ProcessTiming.h"

namespace {

namespace fs = std::filesystem;
using tlm::bench::BinFolder;
using tlm::bench::Median;
using tlm::bench::Run;
using tlm::bench::Timed;

// A temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tlm-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// tlmhost reg add against sqlite3 insert, alternately; `journal` is the peer's journal mode.
void RegAddAgainstSqlite3Insert(benchmark::State& state, const char* journal) {
  TempFolder folder;
  const std::string root = "TLM_ROOT=" + (folder.Path() / "root").string();
  const std::string tlmhost = (BinFolder() / "tlmhost").string();
  const std::string database = (folder.Path() / "peer.db").string();
  // Both stores made before timing: the registry on its first use, the peer's table here.
  if (!Run({tlmhost, "reg", "add", "HKCU\\Software\\Bench", "/v", "First", "/d", "x", "/f"}, {root}) ||
      !Run({TLM_SQLITE3, database,
            std::string("PRAGMA journal_mode=") + journal + "; CREATE TABLE t(name TEXT, data TEXT)"})) {
    state.SkipWithError("tlmhost or sqlite3 cannot run");
    return;
  }
  std::vector<double> host, peer;
  std::int64_t n = 0;
  for (auto _ : state) {
    std::string name = "V" + std::to_string(n);
    std::vector<std::string> add = {tlmhost, "reg", "add", "HKCU\\Software\\Bench", "/v", name, "/d", "x", "/f"};
    std::vector<std::string> insert = {TLM_SQLITE3, database, "INSERT INTO t VALUES('" + name + "', 'x')"};
    // Alternate which one goes first, so that neither always runs on a warmer cache.
    double a = 0, b = 0;
    if (n % 2 == 0) {
      a = Timed(add, {root});
      b = Timed(insert);
    } else {
      b = Timed(insert);
      a = Timed(add, {root});
    }
    if (a < 0 || b < 0) {
      state.SkipWithError("a process failed");
      return;
    }
    host.push_back(a);
    peer.push_back(b);
    ++n;
  }
  if (host.empty()) return;
  state.counters["tlmhost_ms"] = benchmark::Counter(Median(host) * 1000);
  state.counters["sqlite3_ms"] = benchmark::Counter(Median(peer) * 1000);
  state.counters["ratio"] = benchmark::Counter(Median(host) / Median(peer));
}

BENCHMARK_CAPTURE(RegAddAgainstSqlite3Insert, wal, "wal")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(RegAddAgainstSqlite3Insert, rollback, "delete")->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
