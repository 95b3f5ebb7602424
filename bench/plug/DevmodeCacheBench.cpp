// The DEVMODE caches on the merge path: a first-level hit and a miss against a plain copy of the
// same DEVMODE, and a second-level lookup against one keyed read of the registry's own database
// through SQLite, all over a fresh system root with one printer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Devmode1stLevelCache.h"
#include "DevmodeInMemoryCache.h"
#include "DevmodeMergeCache.h"
#include "Hash32.h"
#include "SpoolerFixture.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"

namespace {

using namespace spoolertest;

// Times cache reads over one shared fixture, with a bare memcpy and a prepared SQLite query as
// yardsticks. The fixture builds an input and a merged DEVMODE, then stores the merged one under
// the input's hash and again under a pair of numbers; the benchmarks only read after that. Root()
// does this set-up on its first call, so each benchmark calls it ahead of its timed loop. The
// SQLite peer depends on that call too, since it opens the hive file below the fixture's root.
constexpr WORD kBasePart = 120;

std::vector<unsigned char> MakeDevmode(short copies) {
  // Three parts lie end to end: the public DEVMODEW, 120 bytes of base part, and the OEM part. dm
  // points into this buffer, so the vector must not be resized from here on.
  std::vector<unsigned char> bytes(sizeof(DEVMODEW) + kBasePart + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  std::memcpy(dm->dmDeviceName, kPrinter, sizeof(kPrinter));
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(kBasePart + XDevmode::kOemDevmodeSize);
  dm->dmCopies = copies;
  // The base part carries its own length, 120, as a WORD in its bytes 114 and 115, so kBasePart
  // cannot drop below 116 without this write spilling into the OEM part.
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &kBasePart, 2);
  XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBasePart);
  XDevmode part;
  part.AttachDevmode(dm);
  part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, ByteBuffer(1200, 0x5A));
  part.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, Application().GetCallingApplicationFilename());
  part.WritePropertyBag();
  return bytes;
}

/// A fresh root with the test printer and the caches filled once.
class CacheRoot {
 public:
  CacheRoot() {
    AddDriver(kDriver, {u"talmo.ini"});
    AddPrinter(kPrinter, u"FILE:", kDriver);
    HKEY talmo = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &talmo, nullptr);
    ::RegCloseKey(talmo);
    printer = std::make_unique<Handle>(kPrinter, PRINTER_ALL_ACCESS);
    // The two DEVMODEs differ in dmCopies, 1 against 2, but have the same length, which the size
    // check in BM_FirstLevelHit relies on.
    input = MakeDevmode(1);
    merged = MakeDevmode(2);
    // The key is the hash of the input, while the DEVMODE stored under it is the merged one.
    hash = Hash32::GetHash32(reinterpret_cast<DEVMODEW const*>(input.data()));
    Devmode1stLevelCache(printer->get()).WriteDevmodeToCache(hash, reinterpret_cast<DEVMODEW const*>(merged.data()));
    DevmodeMergeCache(printer->get()).WriteDevmodeToCache(0x1234u, 0x5678u, reinterpret_cast<DEVMODEW const*>(merged.data()));
  }
  // Declared first, so the root exists before the printer is opened and outlives the handle when
  // members are destroyed in reverse order.
  tlm::testing::TempRoot root;
  std::unique_ptr<Handle> printer;
  std::vector<unsigned char> input, merged;
  std::uint32_t hash = 0;
};

CacheRoot& Root() {
  static CacheRoot root;
  return root;
}

void BM_FirstLevelHit(benchmark::State& state) {
  CacheRoot& root = Root();
  std::vector<unsigned char> out(root.input.size());
  ByteBuffer found;
  for (auto _ : state) {
    // Hashing is inside the loop on purpose of the measure: a hit costs the hash, the lookup and
    // the copy out.
    std::uint32_t hash = Hash32::GetHash32(reinterpret_cast<DEVMODEW const*>(root.input.data()));
    Devmode1stLevelCache(root.printer->get()).TryToGetMergedDevmodeFrom1stLevelCache(hash, found);
    if (found.size() == out.size()) std::memcpy(out.data(), found.data(), found.size());
    benchmark::ClobberMemory();
  }
  if (found.empty()) state.SkipWithError("no hit");
}
BENCHMARK(BM_FirstLevelHit);

void BM_FirstLevelMiss(benchmark::State& state) {
  CacheRoot& root = Root();
  ByteBuffer found;
  // XOR with a nonzero constant cannot give back root.hash, so this key differs from the one the
  // fixture stored. It is computed once, so a miss is timed without hashing.
  std::uint32_t hash = root.hash ^ 0x5A5A5A5Au;
  for (auto _ : state) {
    Devmode1stLevelCache(root.printer->get()).TryToGetMergedDevmodeFrom1stLevelCache(hash, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FirstLevelMiss);

void BM_PeerDevmodeMemcpy(benchmark::State& state) {
  CacheRoot& root = Root();
  std::vector<unsigned char> out(root.merged.size());
  for (auto _ : state) {
    std::memcpy(out.data(), root.merged.data(), root.merged.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerDevmodeMemcpy);

void BM_SecondLevelLookup(benchmark::State& state) {
  CacheRoot& root = Root();
  ByteBuffer found;
  for (auto _ : state) {
    // Built anew on each pass, so the time covers constructing the cache object as well as the
    // lookup.
    DevmodeMergeCache cache(root.printer->get());
    // The lookup passes the DEVMODE's size and 0x1234 only; the entry's second number, 0x5678, is
    // not needed to find it.
    cache.TryToGetAppIndependentMergedDevmodeFromCache(static_cast<DWORD>(root.merged.size()), 0x1234u, found);
    benchmark::DoNotOptimize(found.data());
  }
  if (found.empty()) state.SkipWithError("no hit");
}
BENCHMARK(BM_SecondLevelLookup);

// One keyed read of a value of the user's hive: the entry's index line, straight from the file.
void BM_PeerSqliteKeyedRead(benchmark::State& state) {
  CacheRoot& root = Root();
  // The hive folder is named after the effective user id: for id 1000 it is S-1-22-1-1000.
  std::string hive = (root.root.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db").string();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(hive.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("no hive");
    return;
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT v.data FROM key_values v JOIN keys k ON v.key = k.id WHERE k.upper = ?1 AND v.upper = ?1",
                     -1, &statement, nullptr);
  char16_t const name[] = u"1234-5678";
  std::vector<unsigned char> upper;
  // The bound key is UTF-16 with the high byte first, without a terminator: '1' becomes 00 31, and
  // the nine characters give 18 bytes. The name has no letters, so it is its own upper-case form.
  for (char16_t c : std::u16string(name)) {
    upper.push_back(static_cast<unsigned char>(c >> 8));
    upper.push_back(static_cast<unsigned char>(c & 0xFF));
  }
  for (auto _ : state) {
    // SQLITE_STATIC makes SQLite use the bytes in place, so upper must stay alive and unchanged
    // while the statement runs.
    sqlite3_bind_blob(statement, 1, upper.data(), static_cast<int>(upper.size()), SQLITE_STATIC);
    if (sqlite3_step(statement) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_blob(statement, 0));
    // A stepped statement has to be reset before the next pass can bind to it again.
    sqlite3_reset(statement);
  }
  // The statement goes before the connection, because sqlite3_close refuses to close while a
  // statement is outstanding.
  sqlite3_finalize(statement);
  sqlite3_close(db);
}
BENCHMARK(BM_PeerSqliteKeyedRead);

}  // namespace
