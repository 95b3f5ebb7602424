// Benchmarks of the page-size dictionary: its construction with 200 custom sizes of the user and
// its lookups by sides, name and paper id, each against std::unordered_multimap of the same keys;
// and the form id of a new custom size name against one SQLite transaction writing two rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "CXString.h"
#include "DictionaryKeyTraits.h"
#include "PageSizeDictionary.h"
#include "PageSizeDimensionIndex.h"
#include "PeerRatio.h"
#include "TempRoot.h"
#include "User.h"

namespace {

// Times three things on the page-size dictionary against a peer run in the same iteration:
// building it, looking entries up, and getting the form id of a new name. The first two seed
// custom sizes into the user's settings before any dictionary exists, then build PeerIndexes from
// a finished dictionary's entries, so both sides hold the same keys. The third pairs
// GetCustomSizeMsId with TwoRowWriter. The library's own time covers both sides together; the
// ratio counter tells them apart, and below 1 means the dictionary was faster.
constexpr int kCustomSizes = 200;
constexpr int kFormIdRounds = 5000;  // the ids end at 32767

// A custom size name of its own for every n (at most 31 characters).
CXString Name(int n) {
  // The number makes the name unique and the letter only varies its start: n = 27 gives "Size
  // B-27".
  std::string text = "Size " + std::string(1, static_cast<char>('A' + n % 26)) + "-" + std::to_string(n);
  return CXString(text.c_str());
}

void SeedCustomSizes() {
  User user;
  for (int n = 0; n < kCustomSizes; ++n) {
    CXString key = CXString(u"Talmo Custom Paper Sizes\\") + Name(n);
    // Width and length both grow with n, so no two seeded sizes share their sides: n = 0 is 100000
    // by 150000 and n = 199 is 199500 by 289300.
    user.StoreUserDataLongInRegistry(key, CXString(u"WidthInThousandthsOfAMillimeter"), false, 100000 + n * 500, false);
    user.StoreUserDataLongInRegistry(key, CXString(u"LengthInThousandthsOfAMillimeter"), false, 150000 + n * 700, false);
    user.StoreUserDataBooleanInRegistry(key, CXString(u"IsMetricUnits"), false, n % 2 == 0, false);
  }
}

// The peer: the same keys of the same entries in three hash multimaps.
struct PeerIndexes {
  // The maps hold plain pointers into the dictionary they were built from, which must outlive
  // them. Multimaps keep entries that share a key side by side instead of dropping the later ones.
  std::unordered_multimap<int, PageSizeDictionaryEntry const*> bySides;
  std::unordered_multimap<CXString, PageSizeDictionaryEntry const*, CXStringHashTraits, CXStringHashTraits> byName;
  std::unordered_multimap<LONG, PageSizeDictionaryEntry const*> byPaperId;

  explicit PeerIndexes(PageSizeDictionary const& dictionary) {
    PageSizeDimensionIndex keys;
    for (PageSizeDictionaryEntry const* entry : dictionary.GetEntriesInOrder()) {
      bySides.emplace(keys.CreateUniqueIdFromWidthAndLength(entry->GetWidth(), entry->GetLength()), entry);
      // The override name wins when there is one. The lookups below must choose the name the same
      // way, or they would search for a key that was not stored.
      byName.emplace(entry->GetOverrideDisplayString().IsEmpty() ? entry->GetDefaultDisplayString()
                                                                 : entry->GetOverrideDisplayString(),
                     entry);
      byPaperId.emplace(entry->GetMsId(), entry);
    }
  }
};

template <class Map, class Key>
std::vector<PageSizeDictionaryEntry const*> Found(Map const& map, Key const& key) {
  // Copies the matches into a vector, so the peer pays for an answer as well as for the search. A
  // key without a match gives an empty vector.
  std::vector<PageSizeDictionaryEntry const*> entries;
  auto [first, last] = map.equal_range(key);
  for (auto it = first; it != last; ++it) entries.push_back(it->second);
  return entries;
}

void BM_PageSizeDictionaryConstruction(benchmark::State& state) {
  tlm::testing::TempRoot root;
  SeedCustomSizes();
  // Must come after the seeding and outlive the timed runs, since the peer indexes point at its
  // entries.
  PageSizeDictionary reference(nullptr);  // hands out the form ids once
  RunWithPeerRatio(
      state, "ratio_to_unordered_multimap",
      [] {
        // Built and destroyed inside the timed call, so the destructor's cost counts too. The peer
        // below only indexes entries that already exist.
        PageSizeDictionary dictionary(nullptr);
        benchmark::DoNotOptimize(dictionary.GetEntriesInOrder().size());
      },
      [&] {
        PeerIndexes peer(reference);
        benchmark::DoNotOptimize(peer.byName.size());
      });
}
BENCHMARK(BM_PageSizeDictionaryConstruction)->Unit(benchmark::kMicrosecond);

void BM_PageSizeLookups(benchmark::State& state) {
  tlm::testing::TempRoot root;
  SeedCustomSizes();
  PageSizeDictionary dictionary(nullptr);
  PeerIndexes peer(dictionary);
  PageSizeDimensionIndex keys;
  std::vector<PageSizeDictionaryEntry const*> const& entries = dictionary.GetEntriesInOrder();
  dictionary.GetPageSizeEntryRefs(1L);  // the lazy indexes exist before the timing
  dictionary.GetPageSizeEntryRefs(CXString(u"x"));
  RunWithPeerRatio(
      state, "ratio_to_unordered_multimap",
      [&] {
        // One iteration looks up every entry by sides, by name and by paper id, so the time is
        // that of a whole sweep and not of one lookup.
        for (PageSizeDictionaryEntry const* e : entries) {
          benchmark::DoNotOptimize(dictionary.GetPageSizeEntryRefs(e->GetWidth(), e->GetLength()).size());
          benchmark::DoNotOptimize(dictionary.GetPageSizeEntryRefs(e->GetOverrideDisplayString().IsEmpty()
                                                                       ? e->GetDefaultDisplayString()
                                                                       : e->GetOverrideDisplayString())
                                       .size());
          benchmark::DoNotOptimize(dictionary.GetPageSizeEntryRefs(e->GetMsId()).size());
        }
      },
      [&] {
        for (PageSizeDictionaryEntry const* e : entries) {
          // The key is computed inside the timed region, as the dictionary is also handed bare
          // sides.
          benchmark::DoNotOptimize(
              Found(peer.bySides, keys.CreateUniqueIdFromWidthAndLength(e->GetWidth(), e->GetLength())).size());
          benchmark::DoNotOptimize(Found(peer.byName, e->GetOverrideDisplayString().IsEmpty()
                                                          ? e->GetDefaultDisplayString()
                                                          : e->GetOverrideDisplayString())
                                       .size());
          // Paper id 0 is "none" for the dictionary: it answers nothing without a lookup.
          if (e->GetMsId() != 0) benchmark::DoNotOptimize(Found(peer.byPaperId, e->GetMsId()).size());
        }
      });
}
BENCHMARK(BM_PageSizeLookups)->Unit(benchmark::kMicrosecond);

// Two rows written in one transaction of a database of its own, with the registry's settings.
class TwoRowWriter {
 public:
  explicit TwoRowWriter(std::filesystem::path const& file) {
    if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK) throw std::runtime_error("open");
    Exec("PRAGMA journal_mode = WAL");
    // In WAL mode NORMAL syncs at checkpoints and not at each commit, so most transactions do not
    // wait for the disk.
    Exec("PRAGMA synchronous = NORMAL");
    // Fails on a file that already has the table, so each writer needs a fresh path. The table
    // must exist before the insert below can be prepared.
    Exec("CREATE TABLE v(name TEXT PRIMARY KEY, data INTEGER NOT NULL)");
    // Prepared once and reused. The conflict clause matters for the counter row, whose name
    // repeats in every transaction: the first insert creates it and later ones update it.
    if (sqlite3_prepare_v2(m_db, "INSERT INTO v(name, data) VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET data = "
                                 "excluded.data",
                           -1, &m_insert, nullptr) != SQLITE_OK)
      throw std::runtime_error("prepare");
  }
  ~TwoRowWriter() {
    // The statement goes first: sqlite3_close refuses a connection that still has unfinalized
    // statements.
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
  }
  TwoRowWriter(TwoRowWriter const&) = delete;
  TwoRowWriter& operator=(TwoRowWriter const&) = delete;

  void Write(std::string const& name, int id) {
    // Takes the write lock at once and groups both rows into one commit; without it each insert
    // would commit by itself.
    Exec("BEGIN IMMEDIATE");
    Insert(name, id);
    Insert("Next Custom Form Id", id + 1);
    Exec("COMMIT");
  }

 private:
  void Insert(std::string const& name, int value) {
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    sqlite3_bind_text(m_insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(m_insert, 2, value);
    sqlite3_step(m_insert);
    // A stepped statement must be reset before it accepts new bindings, which the second Insert of
    // the same transaction needs.
    sqlite3_reset(m_insert);
  }
  void Exec(char const* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
  }

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_insert = nullptr;
};

void BM_CustomSizeFormIdForANewName(benchmark::State& state) {
  tlm::testing::TempRoot root;
  // Declared after root, so the database is closed before root is destroyed.
  TwoRowWriter peer(root.Path() / "peer.db");
  int n = 0, m = 0;
  RunWithPeerRatio(
      state, "ratio_to_sqlite_transaction",
      [&] { benchmark::DoNotOptimize(PageSizeDictionary::GetCustomSizeMsId(Name(n++))); },
      [&] {
        // Round 0 writes id 10000 and next id 10001; the last round, m = 4999, writes 14999 and
        // 15000.
        peer.Write("Size " + std::to_string(m), 10000 + m);
        ++m;
      });
}
// The count is fixed because each round uses up a new name; a count chosen by running time could
// outrun the ids.
BENCHMARK(BM_CustomSizeFormIdForANewName)->Iterations(kFormIdRounds)->Unit(benchmark::kMicrosecond);

}  // namespace
