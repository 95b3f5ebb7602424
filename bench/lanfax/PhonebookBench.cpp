// Local phonebooks through PhonebookDB and the engine, beside SQLite doing the same on a table of
// the same rows in one process: loading 1000 entries, filtered reloads as a name is typed, and
// deleting all 1000 then adding 1000, each change its own durable transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PhonebookDB.h"
#include "PhonebookTestSupport.h"
#include "TextResourceLoader.h"
#include "tlmwin/unicode.h"

namespace {

// Both sides use this count, giving the names n0 to n999. The four prefixes below then match 1000,
// 111, 11 and 1 of them: n4 finds n4, n40 to n49 and n400 to n499.
constexpr int kEntries = 1000;
// The prefixes of one typed name, a reload after each keystroke.
const char16_t* const kKeystrokes[] = {u"n", u"n4", u"n42", u"n421"};

CXString NameOf(int i) { return CXString(("n" + std::to_string(i)).c_str()); }

// A book of kEntries entries made through the model.
struct Book {
  // Declared before the database, so the folder is destroyed after it.
  tlm::testing::BookFolder folder;
  PhonebookDB db;
  Book() {
    db.Initialize(nullptr, CXString(), false);
    if (!db.CreatePhonebook(folder.Book("bench.tpb"), true)) throw std::runtime_error("create");
    for (int i = 0; i < kEntries; ++i) db.AddEntry(NameOf(i), u"0301234567", u"Office", u"Berlin", u"x", u"7", false);
  }
};

// The same rows in SQLite: WAL, full sync, one statement per change.
class Table {
 public:
  explicit Table(std::filesystem::path const& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
    Exec("PRAGMA journal_mode = WAL");
    // In WAL mode, FULL syncs the log at every commit; with NORMAL a commit could be lost on power
    // failure, and the comparison with durable changes would not hold.
    Exec("PRAGMA synchronous = FULL");
    // UNIQUE makes SQLite keep an index on the name, compared without regard to ASCII case, so
    // every insert and delete also pays for its upkeep. A name must be deleted before it can be
    // added again.
    Exec("CREATE TABLE e(id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE UNIQUE, fax TEXT, f0 TEXT, "
         "f3 TEXT, f4 TEXT, number INTEGER)");
    Prepare("INSERT INTO e(name, fax, f0, f3, f4, number) VALUES (?, '0301234567', 'Office', 'Berlin', 'x', 7)",
            &insert_);
    Prepare("DELETE FROM e WHERE id = ?", &erase_);
    // The || binds tighter than LIKE, so the pattern is the prefix followed by %; an empty prefix
    // gives % alone and returns every row. A % or _ in the prefix would act as a wildcard; the
    // prefixes used here contain neither.
    Prepare("SELECT id, name, fax, f0, f3, f4, number FROM e WHERE name LIKE ?1 || '%' ORDER BY id", &select_);
    for (int i = 0; i < kEntries; ++i) Insert(i);
  }
  ~Table() {
    // Statements must be finalized before the connection, since sqlite3_close refuses to close one
    // that still has any. Finalizing a null statement does nothing.
    for (sqlite3_stmt* s : {insert_, erase_, select_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  // No transaction is open around the step, so each insert commits by itself. The reset makes the
  // statement ready for the next name, and the binding is simply overwritten then.
  void Insert(int i) {
    std::string name = "n" + std::to_string(i);
    sqlite3_bind_text(insert_, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert_);
    sqlite3_reset(insert_);
  }
  void Erase(sqlite3_int64 id) {
    sqlite3_bind_int64(erase_, 1, id);
    sqlite3_step(erase_);
    sqlite3_reset(erase_);
  }
  // The rows as recipients, as the model gives them.
  std::vector<FAX_RECIPIENT> Load(std::string const& prefix) {
    std::vector<FAX_RECIPIENT> out;
    out.reserve(200);
    sqlite3_bind_text(select_, 1, prefix.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(select_) == SQLITE_ROW) {
      FAX_RECIPIENT r;
      // The narrowing keeps the value while ids stay below 65536. They do here: without
      // AUTOINCREMENT, SQLite numbers from 1 again once the table is empty, so the ids remain 1 to
      // 1000 through each delete and refill.
      r.id = static_cast<std::uint16_t>(sqlite3_column_int(select_, 0));
      Copy(r.name, std::size(r.name), sqlite3_column_text(select_, 1));
      Copy(r.faxNumber, std::size(r.faxNumber), sqlite3_column_text(select_, 2));
      Copy(r.field0, std::size(r.field0), sqlite3_column_text(select_, 3));
      Copy(r.field3, std::size(r.field3), sqlite3_column_text(select_, 4));
      Copy(r.field4, std::size(r.field4), sqlite3_column_text(select_, 5));
      r.number = static_cast<std::uint32_t>(sqlite3_column_int64(select_, 6));
      out.push_back(r);
    }
    // Ends the read; a statement left unreset could hold its read transaction open while later
    // changes are written.
    sqlite3_reset(select_);
    return out;
  }
  // Collects the ids completely before returning, so the caller deletes rows with no select still
  // running.
  std::vector<sqlite3_int64> Ids() {
    std::vector<sqlite3_int64> ids;
    for (auto const& r : Load("")) ids.push_back(r.id);
    return ids;
  }

 private:
  // Converts to UTF-16 and cuts to size - 1 units, leaving room for the terminator: with a size of
  // 4, Berlin becomes Ber. A null column counts as empty text. The size must be at least 1, or
  // size - 1 would wrap around.
  static void Copy(WCHAR* to, std::size_t size, const unsigned char* text) {
    std::u16string wide = tlm::platform::Utf8ToUtf16(reinterpret_cast<const char*>(text ? text : (const unsigned char*)""));
    std::size_t n = std::min(wide.size(), size - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), to);
    to[n] = 0;
  }
  void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  void Prepare(const char* sql, sqlite3_stmt** statement) {
    if (sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

void BM_Phonebook_Load1000(benchmark::State& state) {
  Book book;
  std::vector<FAX_RECIPIENT> all;
  for (auto _ : state) {
    book.db.LoadPhonebook(all, true);
    benchmark::DoNotOptimize(all.data());
  }
  // Checks the last load after the timing, so a fast but incomplete load is reported as an error
  // instead of a result.
  if (all.size() != kEntries) state.SkipWithError("wrong count");
}

void BM_Sqlite_Load1000(benchmark::State& state) {
  tlm::testing::BookFolder folder;
  Table table(folder.File("bench.sqlite"));
  for (auto _ : state) {
    auto all = table.Load("");
    benchmark::DoNotOptimize(all.data());
  }
}

void BM_Phonebook_FilteredReloads(benchmark::State& state) {
  Book book;
  std::vector<FAX_RECIPIENT> found;
  for (auto _ : state)
    for (auto prefix : kKeystrokes) {
      // The filter is state of the database object that the following load goes by, so it has to
      // be set first.
      book.db.SetPhonebookFilter(prefix);
      book.db.LoadPhonebook(found, true);
      benchmark::DoNotOptimize(found.data());
    }
}

void BM_Sqlite_FilteredReloads(benchmark::State& state) {
  tlm::testing::BookFolder folder;
  Table table(folder.File("bench.sqlite"));
  for (auto _ : state)
    for (auto prefix : kKeystrokes) {
      auto found = table.Load(tlm::platform::Utf16ToUtf8(prefix));
      benchmark::DoNotOptimize(found.data());
    }
}

void BM_Phonebook_DeleteAllAddAll(benchmark::State& state) {
  Book book;
  std::vector<FAX_RECIPIENT> all;
  for (auto _ : state) {
    // The ids are read anew in each iteration because the entries were added again at the end of
    // the previous one. The deletions then walk this vector, not the book itself.
    book.db.LoadPhonebook(all, true);
    for (auto const& r : all) book.db.DeleteEntryFromPhonebook(r.id);
    for (int i = 0; i < kEntries; ++i)
      book.db.AddEntry(NameOf(i), u"0301234567", u"Office", u"Berlin", u"x", u"7", false);
  }
}

void BM_Sqlite_DeleteAllAddAll(benchmark::State& state) {
  tlm::testing::BookFolder folder;
  Table table(folder.File("bench.sqlite"));
  for (auto _ : state) {
    for (auto id : table.Ids()) table.Erase(id);
    for (int i = 0; i < kEntries; ++i) table.Insert(i);
  }
}

}  // namespace

BENCHMARK(BM_Phonebook_Load1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_Load1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Phonebook_FilteredReloads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_FilteredReloads)->Unit(benchmark::kMicrosecond);
// Each iteration makes 2000 separate changes, so the count is fixed at two. That adds
// /iterations:2 to the reported name, which the pair in this benchmark's main must repeat exactly.
BENCHMARK(BM_Phonebook_DeleteAllAddAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Sqlite_DeleteAllAddAll)->Unit(benchmark::kMillisecond)->Iterations(2);
