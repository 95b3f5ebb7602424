// Tests of the two DEVMODE cache levels against the registry's own file (read with sqlite3), the
// slot file (read by an independent reader), a second process clearing or writing at once, and
// the process's in-memory store under many threads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "DevmodeCacheSupport.h"
#include "Devmode1stLevelCache.h"
#include "DevmodeInMemoryCache.h"
#include "DevmodeMergeCache.h"
#include "HiveValue.h"
#include "Printer.h"
#include "SpoolerFixture.h"
#include "User.h"
#include "XDevmode.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"

namespace {

using namespace spoolertest;
using tlm::testing::Hex16;
using tlm::testing::RunProgram;

// Size of the base-driver part that MakeDevmode puts between the public DEVMODEW and our private
// part. It must stay at least 116, because two bytes are written at offset 114 of that part.
constexpr WORD kBasePart = 120;
// The fixed time most second-level tests start from. They count from it, so a stored time can be
// compared exactly, as with kNow + 1 for a later hit.
constexpr std::uint32_t kNow = 1900000000u;
constexpr std::uint32_t kWeek = 604800u;

std::string Utf8(CXString const& text) { return DevmodeCacheSupport::Narrow(text); }

/// A DEVMODE of the test printer with our private part behind a base-driver part.
ByteBuffer MakeDevmode(short copies, CXString const& application, bool withState = true) {
  // The buffer gets its full size at once, since dm and later part point into it and growing it
  // would leave both dangling. The order is the DEVMODEW, 120 base bytes, then kOemDevmodeSize
  // private bytes; dmDriverExtra counts the last two together.
  ByteBuffer bytes(sizeof(DEVMODEW) + kBasePart + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  std::memcpy(dm->dmDeviceName, kPrinter, sizeof(kPrinter));
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kBasePart + XDevmode::kOemDevmodeSize;
  dm->dmFields = DM_COPIES;
  dm->dmCopies = copies;
  // The base part carries the distance from its own start to our private part, here 120, as two
  // bytes at its offset 114. The same 120 places the private part for ClearOemDevmode below, so
  // the two must change together.
  WORD offset = kBasePart;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &offset, 2);
  XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBasePart);
  XDevmode part;
  part.AttachDevmode(dm);
  EXPECT_TRUE(part.IsAttached());
  // Without this property the first level stores nothing for the DEVMODE, which is what the tests
  // use withState = false for.
  if (withState) part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, ByteBuffer(40, 0x5A));
  part.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, application);
  // The properties set above reach the returned bytes only with this write; without it the buffer
  // would carry neither the application nor the state.
  EXPECT_TRUE(part.WritePropertyBag());
  return bytes;
}

// A view into the buffer and no copy, so the buffer must outlive every use of the pointer.
DEVMODEW const* Dm(ByteBuffer const& bytes) { return reinterpret_cast<DEVMODEW const*>(bytes.data()); }
DWORD Size(ByteBuffer const& bytes) { return static_cast<DWORD>(bytes.size()); }

/// Subkey names of a key of the current user (empty when it does not open).
std::set<std::string> SubkeysOf(CXString const& path) {
  std::set<std::string> names;
  HKEY key = nullptr;
  // A missing key and a key without subkeys give the same empty set, so a test that expects a
  // level to be cleared passes whether the key was emptied or deleted.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  WCHAR name[256];
  for (DWORD i = 0;; ++i) {
    // The length goes both ways: the call replaces it with the length of the name it found. It is
    // set to 256 again for each subkey, or a longer name after a short one would end the loop
    // early.
    DWORD length = 256;
    if (::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.insert(Utf8(CXString(name)));
  }
  ::RegCloseKey(key);
  return names;
}

std::string Hex(std::uint32_t value, char const* format = "%X") {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void SetText(CXString const& path, LPCWSTR name, CXString const& value) {
  // The size is in bytes and includes the terminating null: a line of 24 characters is stored as
  // (24 + 1) * 2 = 50 bytes. A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, path, name, REG_SZ, static_cast<LPCWSTR>(value),
                                             static_cast<DWORD>((value.GetLength() + 1) * 2)));
}

CXString GetText(CXString const& path, LPCWSTR name) {
  WCHAR text[128] = {};
  // In bytes, so 256 for the 128 characters. An index line takes 24 characters and fits easily; a
  // value too long for the buffer is answered like a missing one, with an empty string, which
  // ParseIndexLine then refuses.
  DWORD size = sizeof text;
  if (::RegGetValueW(HKEY_CURRENT_USER, path, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return CXString();
  return CXString(text);
}

/// One record as the independent reader decodes it.
struct SlotRecord {
  unsigned number = 0;
  // Kept as text in the reader's own form, eight lower-case hex digits for hash and time and "ok"
  // for a good check, so the tests format their numbers with "%08x" to compare.
  std::string hash, time, check;
  int copies = 0;
};

// Gives each test an open printer and the calling application's name. A DEVMODE made with
// application_ can hit in the first level, while one made with another name is refused there.
class DevmodeCacheTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    // A thread of a process that may write its own settings key has normal permissions.
    HKEY talmo = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &talmo, nullptr));
    ::RegCloseKey(talmo);
    // Full access, because one test also writes the printer's data through this handle.
    printer_ = std::make_unique<Handle>(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(nullptr, printer_->get());
    application_ = Application().GetCallingApplicationFilename();
  }
  void TearDown() override {
    // The in-memory store is one for the whole process and is keyed by the level's path, which is
    // the same for every test on this printer. Entries left there could answer a later test's
    // lookup. The path is worked out from the handle, so this comes before the handle is closed.
    DevmodeInMemoryCache::GetInstance().Drop(Devmode1stLevelCache(printer_->get()).GetFirstLevelPath());
    printer_.reset();
  }
  HANDLE printer() const { return printer_->get(); }
  // The returned clock reads through the pointer at each call, so a test moves time by assigning
  // its variable, even for a cache already made. The variable must outlive every cache that holds
  // the clock.
  DevmodeMergeCache::Clock At(std::uint32_t* clock) {
    return [clock] { return *clock; };
  }

  /// The slot file's records as the independent reader sees them, by slot.
  std::map<unsigned, SlotRecord> ReadSlotFile(DevmodeMergeCache const& cache, DWORD size) {
    std::string path = Utf8(cache.GetSlotFilePath());
    // The Windows path of the user's temporary folder, mapped into the root.
    std::replace(path.begin(), path.end(), '\\', '/');
    // Dropping two characters removes the drive letter and its colon: "C:/a/b" becomes "/a/b",
    // which is then looked for below the root's "c" folder.
    std::string file = (m_root.Path() / "c").string() + path.substr(2);
    // The reader needs the DEVMODE size because the file's records have no separators: with the
    // 12-byte header, slot n starts at n * (size + 12).
    std::istringstream lines(RunProgram({"python3", TLM_SLOT_READER, file, std::to_string(size)}).output);
    std::map<unsigned, SlotRecord> records;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream cells(line);
      unsigned slot = 0;
      SlotRecord record;
      // The first cell is the position in the file, the second the number written in the record's
      // own header. They are kept apart so that a test can check that they agree.
      cells >> slot >> record.number >> record.hash >> record.time >> record.check >> record.copies;
      records[slot] = record;
    }
    return records;
  }

  std::unique_ptr<Handle> printer_;
  CXString application_;
};

// ---- First level ----------------------------------------------------------------------------

TEST_F(DevmodeCacheTest, FirstLevelStoresTheMergedDevmodeUnderTheInputsHashInTheUsersHive) {
  ByteBuffer merged = MakeDevmode(3, application_);
  Devmode1stLevelCache cache(printer());
  cache.WriteDevmodeToCache(0xABC123u, Dm(merged));

  // The registry's own file holds MergedDms\1stLevel\DM_ABC123 with the whole DEVMODE.
  auto hive = m_root.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  // Joining the table to itself gives one line for each key with its parent, both names in hex
  // around a colon. Finding "parent:child" therefore proves the nesting and not just that both
  // names occur somewhere.
  std::string pairs = RunProgram({"sqlite3", "-separator", ":", hive.string(),
                                  "SELECT hex(p.name), hex(k.name) FROM keys k JOIN keys p ON k.parent = p.id"})
                          .output;
  for (auto [parent, child] : {std::pair{"MergedDms", "1stLevel"}, std::pair{"1stLevel", "DM_ABC123"}})
    EXPECT_NE(std::string::npos, pairs.find(Hex16(parent) + ":" + Hex16(child))) << parent << " > " << child;
  std::string stored = tlm::testing::UserHiveValue(m_root.Path(), "DM_ABC123", "DM_ABC123");
  // The helper answers the value's type, a colon and the data in hex; 3 is REG_BINARY. Each byte
  // takes two digits, hence twice the DEVMODE's size once the two characters of the prefix are
  // taken off.
  ASSERT_EQ(0u, stored.rfind("3:", 0)) << stored;
  EXPECT_EQ(Size(merged) * 2, stored.size() - 2);

  // Another process's view: the registry alone, the in-memory store dropped.
  DevmodeInMemoryCache::GetInstance().Drop(cache.GetFirstLevelPath());
  ByteBuffer found;
  Devmode1stLevelCache(printer()).TryToGetMergedDevmodeFrom1stLevelCache(0xABC123u, found);
  EXPECT_EQ(merged, found);
  EXPECT_EQ(tlm::testing::HiveDword(1), tlm::testing::UserHiveValue(m_root.Path(), "DM_ABC123", "Hits"));
  // The buffer still holds the DEVMODE of the hit above, so this also shows that a miss empties
  // the caller's buffer instead of leaving old settings in it.
  Devmode1stLevelCache(printer()).TryToGetMergedDevmodeFrom1stLevelCache(0xABC124u, found);
  EXPECT_TRUE(found.empty()) << "another input is a miss";
}

TEST_F(DevmodeCacheTest, FirstLevelRefusesAHitMadeForAnotherApplicationAndStoresNothingWithoutSettings) {
  Devmode1stLevelCache cache(printer());
  ByteBuffer other = MakeDevmode(2, CXString(u"other.exe"));
  // The write itself succeeds, as the DM_7 key at the end of this test shows. The application is
  // compared at the lookup, first against the entry in memory and, after the drop, against the one
  // in the registry.
  cache.WriteDevmodeToCache(7u, Dm(other));
  ByteBuffer found;
  cache.TryToGetMergedDevmodeFrom1stLevelCache(7u, found);
  EXPECT_TRUE(found.empty());
  DevmodeInMemoryCache::GetInstance().Drop(cache.GetFirstLevelPath());
  cache.TryToGetMergedDevmodeFrom1stLevelCache(7u, found);
  EXPECT_TRUE(found.empty()) << "from the registry too";

  // Made for the right application but without the attribute state, so the missing state alone
  // accounts for there being no DM_8 below.
  ByteBuffer empty = MakeDevmode(2, application_, false);
  cache.WriteDevmodeToCache(8u, Dm(empty));
  EXPECT_EQ(std::set<std::string>{"DM_7"}, SubkeysOf(cache.GetFirstLevelPath()));
}

TEST_F(DevmodeCacheTest, AThirdInputLeavesTwoEntriesTheLeastHitOneGone) {
  Devmode1stLevelCache cache(printer());
  ByteBuffer merged = MakeDevmode(1, application_);
  cache.WriteDevmodeToCache(1u, Dm(merged));
  cache.WriteDevmodeToCache(2u, Dm(merged));
  // The lookup has to reach the registry entry to be counted there. That leaves DM_1 with no hit
  // and DM_2 with one, so the third write removes DM_1 although DM_2 is as old as makes no
  // difference.
  DevmodeInMemoryCache::GetInstance().Drop(cache.GetFirstLevelPath());
  ByteBuffer found;
  cache.TryToGetMergedDevmodeFrom1stLevelCache(2u, found);  // one registry hit for DM_2
  ASSERT_FALSE(found.empty());
  cache.WriteDevmodeToCache(3u, Dm(merged));
  EXPECT_EQ((std::set<std::string>{"DM_2", "DM_3"}), SubkeysOf(cache.GetFirstLevelPath()));
  cache.WriteDevmodeToCache(3u, Dm(merged));  // rewriting an entry prunes nothing
  EXPECT_EQ(2u, SubkeysOf(cache.GetFirstLevelPath()).size());
}

TEST_F(DevmodeCacheTest, AClearingByAnotherProcessDropsThisProcesssEntriesInMemory) {
  Devmode1stLevelCache cache(printer());
  ByteBuffer merged = MakeDevmode(4, application_);
  cache.WriteDevmodeToCache(9u, Dm(merged));
  ASSERT_EQ(1u, DevmodeInMemoryCache::GetInstance().CountOf(cache.GetFirstLevelPath()));
  ::Sleep(5);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child clears only the registry and its own copy of the memory, so this process can learn
  // of it through the registry alone. It leaves with _exit, which keeps it from running on into
  // the rest of the test or the parent's exit handlers.
  if (child == 0) {
    Handle own(kPrinter);
    ::_exit(own.get() && Printer(own.get()).ClearDevmode1stLevelCache() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ByteBuffer found;
  // The lookup itself notices the clearing: the entry counted as one before the fork is gone from
  // memory afterwards, not merely passed over.
  cache.TryToGetMergedDevmodeFrom1stLevelCache(9u, found);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(0u, DevmodeInMemoryCache::GetInstance().CountOf(cache.GetFirstLevelPath()));
}

// What another process writes into the user's hive is seen by every later lookup: a write of
// something else leaves the entry in memory standing, however often, and a clearing after such
// writes drops it still, as does a clearing by another thread of this process.
TEST_F(DevmodeCacheTest, ClearingsAfterOtherWritesOfOtherProcessesAndThreadsAreSeen) {
  Devmode1stLevelCache cache(printer());
  ByteBuffer merged = MakeDevmode(4, application_);
  auto inOtherProcess = [](auto&& work) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends here whatever the work answers and hands the result over as its exit code;
    // otherwise it would go on through the remaining steps as a second copy of the test.
    if (child == 0) ::_exit(work() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  auto writeOther = [] {
    static DWORD serial = 0;
    ++serial;
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Talmo", u"Other", REG_DWORD, &serial, 4) == ERROR_SUCCESS;
  };
  auto clear = [] {
    Handle own(kPrinter);
    return own.get() && Printer(own.get()).ClearDevmode1stLevelCache();
  };
  // The steps build on each other, so their order matters: after a clearing the entry must be
  // stored again before a hit can be expected. The flag hit is the outcome of the lookup that
  // follows the step.
  struct Step {
    char const* what;
    std::function<void()> act;
    bool hit;
  } const steps[] = {
      {"nothing written", [] {}, true},
      {"another process writes something else", [&] { inOtherProcess(writeOther); }, true},
      {"and again", [&] { inOtherProcess(writeOther); }, true},
      {"another process clears", [&] { inOtherProcess(clear); }, false},
      {"stored again", [&] { cache.WriteDevmodeToCache(9u, Dm(merged)); }, true},
      {"another thread writes something else", [&] { std::thread([&] { EXPECT_TRUE(writeOther()); }).join(); }, true},
      {"another thread clears", [&] { std::thread([&] { EXPECT_TRUE(clear()); }).join(); }, false},
      {"stored once more", [&] { cache.WriteDevmodeToCache(9u, Dm(merged)); }, true},
      {"another process clears again", [&] { inOtherProcess(clear); }, false},
  };
  cache.WriteDevmodeToCache(9u, Dm(merged));
  for (Step const& step : steps) {
    SCOPED_TRACE(step.what);
    ::Sleep(5);  // clearing ticks are in milliseconds
    step.act();
    ByteBuffer found;
    cache.TryToGetMergedDevmodeFrom1stLevelCache(9u, found);
    EXPECT_EQ(step.hit, !found.empty());
    // The count tells a hit kept in memory from one found again in the registry only, and shows
    // that a miss after a clearing leaves nothing behind in memory.
    EXPECT_EQ(step.hit ? 1u : 0u, DevmodeInMemoryCache::GetInstance().CountOf(cache.GetFirstLevelPath()));
  }
}

// A printer's name is remembered per handle: every handle, opened and closed in turn, past the
// number remembered and from two threads at once, names its own printer's level, and a handle
// whose printer cannot be read names no printer.
TEST_F(DevmodeCacheTest, EveryHandleNamesItsOwnPrintersLevel) {
  constexpr char16_t kSecond[] = u"Talmo Second Printer";
  ASSERT_TRUE(AddPrinter(kSecond, u"FILE:", kDriver));
  // Builds the expected path from the printer's name alone, without a handle, so a name remembered
  // for the wrong handle cannot also slip into the expectation.
  auto levelOf = [](char16_t const* name) {
    return User::GetUserBasePathFromRegistry(true) + CXString(name) + u"\\MergedDms\\1stLevel";
  };
  CXString const expected[] = {levelOf(kPrinter), levelOf(kSecond)};
  // The offset makes the two threads start on different printers: for i = 0 one opens kPrinter and
  // the other kSecond. Each thread counts into its own variable, so no lock is needed, and the
  // other thread's count is read only after the join.
  auto run = [&](int offset, int& wrong) {
    for (int i = 0; i < 80; ++i) {
      int which = (i + offset) % 2;
      Handle handle(which == 0 ? kPrinter : kSecond);
      if (!handle.get()) {
        ++wrong;
        continue;
      }
      // Twice: once read from the printer, once remembered.
      for (int pass = 0; pass < 2; ++pass)
        if (Devmode1stLevelCache(handle.get()).GetFirstLevelPath().CompareNoCase(expected[which]) != 0) ++wrong;
    }
  };
  int wrongHere = 0, wrongThere = 0;
  std::thread other([&] { run(1, wrongThere); });
  run(0, wrongHere);
  other.join();
  EXPECT_EQ(0, wrongHere);
  EXPECT_EQ(0, wrongThere);
  EXPECT_TRUE(DevmodeCacheSupport::PrinterNameOf(nullptr).IsEmpty());
}

// ---- Second level ---------------------------------------------------------------------------

TEST_F(DevmodeCacheTest, SecondLevelWritesAnIndexedRecordThatAnIndependentReaderChecks) {
  std::uint32_t clock = kNow;
  DevmodeMergeCache cache(printer(), At(&clock));
  // Another application's name on purpose: the first level would refuse this DEVMODE, the second
  // must answer with it.
  ByteBuffer merged = MakeDevmode(5, CXString(u"other.exe"));
  EXPECT_EQ(1, cache.WriteDevmodeToCache(0x11u, 0x22u, Dm(merged)));
  EXPECT_EQ(std::set<std::string>{"11-22"}, SubkeysOf(cache.GetSecondLevelPath()));
  // An entry's key is named after the two hashes in upper-case hex without leading zeros, and its
  // index line is a value of the same name inside that key.
  CXString entry = cache.GetSecondLevelPath() + u"\\11-22";
  std::uint32_t slot = 0, hash = 0, time = 0;
  ASSERT_TRUE(DevmodeMergeCache::ParseIndexLine(GetText(entry, u"11-22"), slot, hash, time));
  EXPECT_LT(slot, 20u);
  EXPECT_EQ(kNow, time);
  EXPECT_EQ(std::to_string(kNow), Utf8(GetText(entry, u"Created")));
  EXPECT_EQ(Utf8(User::GetTempFolderPath()),
            Utf8(GetText(User::GetUserBasePathFromRegistry(true), u"TPath")));

  auto records = ReadSlotFile(cache, Size(merged));
  ASSERT_EQ(1u, records.size());
  SlotRecord const& record = records.begin()->second;
  // The slot is recorded three times and must agree: in the registry's index line, as the record's
  // position in the file and as the number in its header.
  EXPECT_EQ(slot, records.begin()->first);
  EXPECT_EQ(slot, record.number);
  EXPECT_EQ(Hex(hash, "%08x"), record.hash);
  EXPECT_EQ(Hex(time, "%08x"), record.time);
  EXPECT_EQ("ok", record.check);
  EXPECT_EQ(5, record.copies);

  // Either half finds it, for a DEVMODE of the same size only; the application does not matter.
  for (std::uint32_t key : {0x11u, 0x22u}) {
    ByteBuffer found;
    EXPECT_TRUE(cache.TryToGetAppIndependentMergedDevmodeFromCache(Size(merged), key, found));
    EXPECT_EQ(merged, found);
  }
  ByteBuffer found;
  // The size is part of where a record lies and of what is hashed, so a request two bytes short
  // must miss even though the hash 11 is in the index.
  EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(Size(merged) - 2, 0x11u, found));
  EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(Size(merged), 0x33u, found));
  cache.PruneCache(DevmodeMergeCache::kEntryLimit);  // a change of the level writes the hits first
  // One hit for each half looked up above; the two misses are not counted.
  EXPECT_EQ(tlm::testing::HiveDword(2), tlm::testing::UserHiveValue(m_root.Path(), "11-22", "Hits"));
}

// Hits are counted in memory and written into their entry, with the time of the last, before the
// thread changes the level, when the thread ends and when the process ends normally.
TEST_F(DevmodeCacheTest, HitsAreWrittenBeforeAChangeAndWhenTheThreadOrProcessEnds) {
  std::uint32_t clock = kNow;
  ByteBuffer merged = MakeDevmode(6, application_);
  ASSERT_EQ(1, DevmodeMergeCache(printer(), At(&clock)).WriteDevmodeToCache(0x41u, 0x42u, Dm(merged)));
  CXString entry = DevmodeMergeCache(printer()).GetSecondLevelPath() + u"\\41-42";
  // Makes a new cache object for each lookup, so the hits counted here are kept by the thread and
  // not by an object.
  auto lookUp = [&](HANDLE handle, int times) {
    bool all = true;
    for (int i = 0; i < times; ++i) {
      ByteBuffer found;
      // The lookup stands first in the condition so that it runs on every pass; with all in front,
      // one failure would skip the rest and make the hit count wrong as well.
      all = DevmodeMergeCache(handle, At(&clock)).TryToGetAppIndependentMergedDevmodeFromCache(Size(merged), 0x41u, found) &&
            found == merged && all;
    }
    return all;
  };
  auto hits = [&] { return tlm::testing::UserHiveValue(m_root.Path(), "41-42", "Hits"); };

  clock = kNow + 1;
  // The join returns only after the thread's own data has been destroyed, so the three hits are
  // already in the hive when they are read.
  std::thread([&] { EXPECT_TRUE(lookUp(printer(), 3)); }).join();
  EXPECT_EQ(tlm::testing::HiveDword(3), hits()) << "a thread that ended";
  EXPECT_EQ(std::to_string(kNow + 1), Utf8(GetText(entry, u"Last")));

  // Another program, not a copy of this process made by fork(), which would share SQLite's
  // bookkeeping of this process's open files.
  std::time_t before = std::time(nullptr);
  // Starts this test program again with only the helper test at the end of the file, which takes
  // the number of lookups and the DEVMODE size from the environment. It uses the real clock, so
  // the time of its last hit is compared with std::time and not with kNow.
  tlm::testing::ProgramRun other = RunProgram(
      {"/proc/self/exe", "--gtest_filter=DevmodeCacheInAnotherProcess.LooksUpThenEnds"}, tlm::testing::Errors::Shown,
      {"TLM_CACHE_LOOKUPS=2", "TLM_CACHE_LOOKUP_SIZE=" + std::to_string(Size(merged))});
  ASSERT_EQ(0, other.exitCode) << other.output;
  // An exit code of 0 is not enough: a skipped test or a filter that matches nothing ends with 0
  // too. Only this line shows that the lookups really ran.
  ASSERT_NE(std::string::npos, other.output.find("[  PASSED  ] 1 test")) << other.output;
  EXPECT_EQ(tlm::testing::HiveDword(5), hits()) << "a process that ended";
  // The leading "0" keeps std::stoul from throwing when the value is missing; the text then reads
  // as 0 and the comparison fails normally.
  EXPECT_LE(static_cast<unsigned long>(before), std::stoul("0" + Utf8(GetText(entry, u"Last"))));

  clock = kNow + 3;
  // This hit waits in the memory of the test's own thread, with 5 still in the hive, until the
  // pruning below writes it and makes it 6.
  EXPECT_TRUE(lookUp(printer(), 1));
  DevmodeMergeCache(printer(), At(&clock)).PruneCache(DevmodeMergeCache::kEntryLimit);
  EXPECT_EQ(tlm::testing::HiveDword(6), hits()) << "before a change of the level";
  EXPECT_EQ(std::to_string(kNow + 3), Utf8(GetText(entry, u"Last")));
}

// A slot record is read at the size the caller asks for, and the DEVMODE inside it may claim a
// longer private part than the record holds (a record of another size, or damage): its hash reads
// only the record's own bytes.
TEST_F(DevmodeCacheTest, ARecordShorterThanItsDevmodeClaimsIsHashedWithinItsBytes) {
  ByteBuffer const merged = MakeDevmode(4, CXString(u"other.exe"));
  for (DWORD cut : {2u, 64u}) {
    SCOPED_TRACE(cut);
    ByteBuffer record(DevmodeMergeCache::kRecordHeaderSize, 0);
    // Only the end is cut off, so the DEVMODE's size fields still promise 2 or 64 bytes more than
    // the record holds.
    record.insert(record.end(), merged.begin(), merged.end() - cut);
    // Hashed twice because a hash that took in bytes behind the record could differ from one call
    // to the next.
    std::uint32_t const first = DevmodeMergeCache::RecordHash(record);
    EXPECT_EQ(first, DevmodeMergeCache::RecordHash(record));
  }
}

TEST_F(DevmodeCacheTest, ARecordWhoseIndexLineHeaderOrHashDisagreeIsAMiss) {
  // The first three damage the index line in the registry, the others the record in the slot file.
  // Each leaves the other side intact, so each check has to work by itself.
  enum Damage { LineSlot, LineHash, LineGarbage, HeaderSlot, HeaderTime, DevmodeByte, HashField };
  for (Damage damage : {LineSlot, LineHash, LineGarbage, HeaderSlot, HeaderTime, DevmodeByte, HashField}) {
    SCOPED_TRACE(damage);
    std::uint32_t clock = kNow;
    DevmodeMergeCache cache(printer(), At(&clock));
    cache.Clear();
    ByteBuffer merged = MakeDevmode(6, application_);
    ASSERT_EQ(1, cache.WriteDevmodeToCache(0x44u, 0x55u, Dm(merged)));
    CXString entry = cache.GetSecondLevelPath() + u"\\44-55";
    std::uint32_t slot = 0, hash = 0, time = 0;
    ASSERT_TRUE(DevmodeMergeCache::ParseIndexLine(GetText(entry, u"44-55"), slot, hash, time));
    std::string file = Utf8(cache.GetSlotFilePath());
    std::replace(file.begin(), file.end(), '\\', '/');
    file = (m_root.Path() / "c").string() + file.substr(2);
    auto patch = [&](std::size_t at, unsigned char value) {
      FILE* f = std::fopen(file.c_str(), "r+b");
      ASSERT_NE(nullptr, f);
      // A record is a 12-byte header and the DEVMODE, with the slot number at 0, the hash at 4 and
      // the time at 8. For slot 2 and a DEVMODE of 1000 bytes, the hash starts at 2 * 1012 + 4 =
      // 2028.
      std::fseek(f, static_cast<long>(slot * (Size(merged) + 12) + at), SEEK_SET);
      std::fputc(value, f);
      std::fclose(f);
    };
    switch (damage) {
      // The modulo keeps the number in range, 19 becoming 0, so the line is still well formed and
      // the miss has to come from the record it now points to.
      case LineSlot: SetText(entry, u"44-55", DevmodeMergeCache::IndexLine((slot + 1) % 20, hash, time)); break;
      case LineHash: SetText(entry, u"44-55", DevmodeMergeCache::IndexLine(slot, hash ^ 1, time)); break;
      // As long as a real line, 24 characters, but with "0x1" where three decimal digits belong; a
      // number parser that accepts a hex prefix would take it for slot 1.
      case LineGarbage: SetText(entry, u"44-55", CXString(u"I0x1_C00000000_T00000000")); break;
      case HeaderSlot: patch(0, static_cast<unsigned char>(slot + 1)); break;
      case HeaderTime: patch(8, static_cast<unsigned char>(time + 1)); break;
      // Byte 86 of a DEVMODEW is the low byte of dmCopies, behind the 12-byte header: 6 copies
      // become 9. Header and index line still agree, so only hashing the record again can find it.
      case DevmodeByte: patch(12 + 86, 9); break;
      case HashField: patch(4, static_cast<unsigned char>(hash + 1)); break;
    }
    ByteBuffer found;
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(Size(merged), 0x44u, found));
    EXPECT_TRUE(found.empty());
  }
}

// A record a thread read and remembers stands only while its slot file is unchanged: damage
// written into the file after a hit, or the file gone, makes the next lookup a miss, as for a
// record never read before.
TEST_F(DevmodeCacheTest, ARememberedRecordStandsOnlyWhileItsFileIsUnchanged) {
  enum Damage { DevmodeByte, HashField, HeaderTime, Gone };
  for (Damage damage : {DevmodeByte, HashField, HeaderTime, Gone}) {
    SCOPED_TRACE(damage);
    std::uint32_t clock = kNow;
    DevmodeMergeCache(printer(), At(&clock)).Clear();
    ByteBuffer merged = MakeDevmode(7, application_);
    ASSERT_EQ(1, DevmodeMergeCache(printer(), At(&clock)).WriteDevmodeToCache(0x66u, 0x77u, Dm(merged)));
    // Serves only to give the paths. The lookups below use new objects, which shows that a
    // remembered record belongs to the thread and outlives the object that read it.
    DevmodeMergeCache cache(printer(), At(&clock));
    CXString entry = cache.GetSecondLevelPath() + u"\\66-77";
    std::uint32_t slot = 0, hash = 0, time = 0;
    ASSERT_TRUE(DevmodeMergeCache::ParseIndexLine(GetText(entry, u"66-77"), slot, hash, time));
    std::string file = Utf8(cache.GetSlotFilePath());
    std::replace(file.begin(), file.end(), '\\', '/');
    file = (m_root.Path() / "c").string() + file.substr(2);
    ::Sleep(60);  // past a tick of the file's times: the record read now is remembered
    // The first pass reads the record from the file; the second finds it already known to the
    // thread, which is the state the damage below has to undo.
    for (int i = 0; i < 2; ++i) {
      ByteBuffer found;
      ASSERT_TRUE(DevmodeMergeCache(printer(), At(&clock)).TryToGetAppIndependentMergedDevmodeFromCache(Size(merged), 0x66u, found));
      ASSERT_EQ(merged, found);
    }
    auto patch = [&](std::size_t at, unsigned char value) {
      FILE* f = std::fopen(file.c_str(), "r+b");
      ASSERT_NE(nullptr, f);
      // Overwrites one byte in place, so the file keeps its size and the change cannot be told
      // from the size alone.
      std::fseek(f, static_cast<long>(slot * (Size(merged) + 12) + at), SEEK_SET);
      std::fputc(value, f);
      std::fclose(f);
    };
    switch (damage) {
      case DevmodeByte: patch(12 + 86, 9); break;
      case HashField: patch(4, static_cast<unsigned char>(hash + 1)); break;
      case HeaderTime: patch(8, static_cast<unsigned char>(time + 1)); break;
      case Gone: ASSERT_EQ(0, std::remove(file.c_str())); break;
    }
    ByteBuffer found;
    EXPECT_FALSE(DevmodeMergeCache(printer(), At(&clock)).TryToGetAppIndependentMergedDevmodeFromCache(Size(merged), 0x66u, found));
    EXPECT_TRUE(found.empty());
  }
}

TEST_F(DevmodeCacheTest, TwentyEntriesArePrunedToEighteenTheAgedOnesFirst) {
  // 8 days are 691200 seconds, more than the 604800 allowed, so this entry counts as aged from the
  // start. It still stays until the level is full, as the count of 20 below shows.
  std::uint32_t clock = kNow - 8 * 86400;
  ByteBuffer merged = MakeDevmode(7, application_);
  DevmodeMergeCache cache(printer(), At(&clock));
  ASSERT_EQ(1, cache.WriteDevmodeToCache(0xA0u, 0xB0u, Dm(merged)));  // created 8 days ago
  for (std::uint32_t i = 1; i < 20; ++i) {
    clock = kNow - 1000 + i;  // the second entry is the least recently used of the fresh ones
    cache.WriteDevmodeToCache(0xA0u + i, 0xB0u + i, Dm(merged));
  }
  ASSERT_EQ(20u, SubkeysOf(cache.GetSecondLevelPath()).size());
  clock = kNow;
  // The level is full at 20 entries, so the write first prunes to 18: A0-B0 goes for its age, then
  // A1-B1 as the least recently used. The new entry makes 19.
  EXPECT_EQ(19, cache.WriteDevmodeToCache(0xC0u, 0xD0u, Dm(merged))) << "18 left, then the new one";
  std::set<std::string> left = SubkeysOf(cache.GetSecondLevelPath());
  EXPECT_EQ(19u, left.size());
  EXPECT_EQ(0u, left.count("A0-B0")) << "aged";
  EXPECT_EQ(0u, left.count("A1-B1")) << "least recently used";
  EXPECT_EQ(1u, left.count("A2-B2"));
  EXPECT_EQ(1u, left.count("C0-D0"));
  // Every slot still names one entry's record.
  std::set<std::uint32_t> slots;
  for (std::string const& name : left) {
    CXString line = GetText(cache.GetSecondLevelPath() + u"\\" + CXString(name.c_str()), CXString(name.c_str()));
    std::uint32_t slot = 0, hash = 0, time = 0;
    ASSERT_TRUE(DevmodeMergeCache::ParseIndexLine(line, slot, hash, time)) << name;
    EXPECT_TRUE(slots.insert(slot).second) << name;
  }
  // An entry created in the future (a clock set back) is aged too.
  clock = kNow - 50;
  // C0-D0 was created at kNow, 50 seconds ahead of this clock. The other 18 were created between
  // kNow - 998 and kNow - 981, so they are neither aged nor over the limit of 20, and stay.
  EXPECT_EQ(18, DevmodeMergeCache(printer(), At(&clock)).PruneCache(20));
  EXPECT_EQ(0u, SubkeysOf(cache.GetSecondLevelPath()).count("C0-D0"));
}

TEST_F(DevmodeCacheTest, WritingAPairRemovesTheEntriesOfTheSameFirstHalfAndAnotherSecond) {
  std::uint32_t clock = kNow;
  DevmodeMergeCache cache(printer(), At(&clock));
  ByteBuffer merged = MakeDevmode(8, application_);
  cache.WriteDevmodeToCache(0x1u, 0x2u, Dm(merged));
  cache.WriteDevmodeToCache(0x3u, 0x2u, Dm(merged));
  // Removes 1-2, which has the same first half and another second. 3-2 shares only its second half
  // with the removed entry and is left alone.
  cache.WriteDevmodeToCache(0x1u, 0x4u, Dm(merged));
  EXPECT_EQ((std::set<std::string>{"1-4", "3-2"}), SubkeysOf(cache.GetSecondLevelPath()));
  cache.WriteDevmodeToCache(0, 0x5u, Dm(merged));  // no hash before: the one after names both halves
  EXPECT_EQ(1u, SubkeysOf(cache.GetSecondLevelPath()).count("5-5"));
}

TEST_F(DevmodeCacheTest, AChangedInstallTimeOrDeviceSettingsClearBothLevels) {
  auto setData = [&](LPCWSTR name, ByteBuffer const& bytes) {
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              ::SetPrinterDataW(printer(), const_cast<LPWSTR>(name), REG_BINARY, const_cast<BYTE*>(bytes.data()),
                                Size(bytes)));
  };
  // Fills both levels again before each step, so an empty level afterwards is the work of that
  // step and not left over from an earlier clearing.
  auto fill = [&] {
    ByteBuffer merged = MakeDevmode(9, application_);
    Devmode1stLevelCache(printer()).WriteDevmodeToCache(1u, Dm(merged));
    DevmodeMergeCache(printer()).WriteDevmodeToCache(1u, 2u, Dm(merged));
  };
  CXString merged = Devmode1stLevelCache(printer()).GetMergedDmsPath();
  // Another thread's connection stands for any other writer of the printer's data.
  struct Step {
    char const* what;
    LPCWSTR value;
    unsigned char byte;
    bool installChanged;
    bool cleared;
    bool byAnotherThread;
  } const steps[] = {
      {"first install time", u"txInstallTimeLo", 5, true, true, false},
      {"same install time", u"txInstallTimeLo", 5, false, false, false},
      {"new install time", u"txInstallTimeLo", 6, true, true, false},
      {"first device settings", u"TlmDeviceSettings", 1, false, true, false},
      {"same device settings", u"TlmDeviceSettings", 1, false, false, false},
      {"other device settings", u"TlmDeviceSettings", 2, false, true, false},
      {"nothing changed", u"TlmDeviceSettings", 2, false, false, false},
      {"install time by another thread", u"txInstallTimeLo", 7, true, true, true},
      {"same install time by another thread", u"txInstallTimeLo", 7, false, false, true},
      {"device settings by another thread", u"TlmDeviceSettings", 3, false, true, true},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(step.what);
    fill();
    DevmodeMergeCache{printer()};  // the check as it stands before the change
    if (step.byAnotherThread)
      std::thread([&] { setData(step.value, ByteBuffer(4, step.byte)); }).join();
    else
      setData(step.value, ByteBuffer(4, step.byte));
    // The constructor alone does the check and the clearing; nothing is looked up or written
    // before the results are read.
    DevmodeMergeCache cache(printer());
    EXPECT_EQ(step.installChanged, cache.IsDriverInstallTimeChanged());
    EXPECT_EQ(step.cleared, SubkeysOf(merged + u"\\1stLevel").empty());
    EXPECT_EQ(step.cleared, SubkeysOf(merged + u"\\2ndLevel").empty());
  }
}

TEST_F(DevmodeCacheTest, TwoProcessesWritingAtOnceEndWithDistinctSlotsAndWholeRecords) {
  int go[2];
  ASSERT_EQ(0, ::pipe(go));
  std::vector<pid_t> children;
  for (std::uint32_t writer = 0; writer < 2; ++writer) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char byte = 0;
      // Each child waits here for one byte, so both begin writing at nearly the same moment. If
      // the parent ends without writing, the read returns 0 and the child gives up with code 2.
      if (::read(go[0], &byte, 1) != 1) ::_exit(2);
      Handle own(kPrinter);
      ByteBuffer merged = MakeDevmode(static_cast<short>(10 + writer), application_);
      // Writer 0 stores 100-9000 to 105-9005, writer 1 stores 200-9010 to 205-9015. No first half
      // repeats and 12 entries stay below the limit of 20, so neither pruning nor the removal of
      // conflicting entries hides a slot given out twice.
      for (std::uint32_t i = 0; i < 6; ++i)
        DevmodeMergeCache(own.get()).WriteDevmodeToCache(0x100u * (writer + 1) + i, 0x9000u + 16 * writer + i, Dm(merged));
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ASSERT_EQ(2, ::write(go[1], "gg", 2));
  ::close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  DevmodeMergeCache cache(printer());
  // Needed only for its size, which is the same for both writers since their DEVMODEs differ in
  // the number of copies alone.
  ByteBuffer sample = MakeDevmode(10, application_);
  auto records = ReadSlotFile(cache, Size(sample));
  std::set<std::uint32_t> slots;
  int withRecord = 0;
  for (std::string const& name : SubkeysOf(cache.GetSecondLevelPath())) {
    CXString line = GetText(cache.GetSecondLevelPath() + u"\\" + CXString(name.c_str()), CXString(name.c_str()));
    std::uint32_t slot = 0, hash = 0, time = 0;
    // Entries without a usable index line have no record to check and are passed over; the count
    // tested at the end keeps the test from succeeding when that holds for all of them.
    if (!DevmodeMergeCache::ParseIndexLine(line, slot, hash, time) || slot >= 20) continue;
    ++withRecord;
    EXPECT_TRUE(slots.insert(slot).second) << name << " shares slot " << slot;
    ASSERT_EQ(1u, records.count(slot)) << name;
    EXPECT_EQ(Hex(hash, "%08x"), records[slot].hash) << name;
    EXPECT_EQ("ok", records[slot].check) << name;
    ByteBuffer found;
    // The part before the dash is the first hash in hex: "105-9005" gives 0x105.
    std::uint32_t first = static_cast<std::uint32_t>(std::stoul(name.substr(0, name.find('-')), nullptr, 16));
    EXPECT_TRUE(cache.TryToGetAppIndependentMergedDevmodeFromCache(Size(sample), first, found)) << name;
  }
  EXPECT_GT(withRecord, 0);
}

// The other process of HitsAreWrittenBeforeAChangeAndWhenTheThreadOrProcessEnds: looks entry
// 41-42 up as often as it is told, then ends normally; nothing when run on its own.
TEST(DevmodeCacheInAnotherProcess, LooksUpThenEnds) {
  char const* count = std::getenv("TLM_CACHE_LOOKUPS");
  char const* size = std::getenv("TLM_CACHE_LOOKUP_SIZE");
  // Without both variables there is no entry 41-42 to look for, so a normal run of all tests skips
  // this one instead of failing.
  if (!count || !size) GTEST_SKIP() << "run by another test";
  Handle own(kPrinter);
  ASSERT_NE(nullptr, own.get());
  // The hits are left unwritten on purpose: no call here changes the level, so they reach the hive
  // only because the process ends normally.
  for (int i = 0; i < std::atoi(count); ++i) {
    ByteBuffer found;
    EXPECT_TRUE(DevmodeMergeCache(own.get())
                    .TryToGetAppIndependentMergedDevmodeFromCache(static_cast<DWORD>(std::atoi(size)), 0x41u, found));
  }
}

// ---- In-memory store ------------------------------------------------------------------------

TEST(DevmodeInMemoryCacheTest, PastTheCapacityTheLowestScoresLeaveNeverTheNewEntry) {
  DevmodeInMemoryCache cache;
  CXString path(u"p");
  ByteBuffer bytes(8, 1);
  for (std::uint32_t h = 1; h <= 100; ++h) cache.Insert(path, h, bytes);
  ByteBuffer found;
  // Three hits raise the score of hash 1, which by age alone would be the first to leave.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Lookup(path, 1, found));  // the oldest, but hit
  // Of the 101 entries inserted, 20 leave and 81 stay. The new entry has no hits yet, so it needs
  // protection from the pruning that its own insertion sets off.
  cache.Insert(path, 500, bytes);
  EXPECT_EQ(81u, cache.CountOf(path));
  EXPECT_TRUE(cache.Lookup(path, 500, found)) << "the new entry stays";
  EXPECT_TRUE(cache.Lookup(path, 1, found)) << "hits keep an old entry";
  EXPECT_FALSE(cache.Lookup(path, 2, found)) << "the oldest unused entries leave";
  EXPECT_TRUE(cache.Lookup(path, 100, found));
  // Stale against a later clearing tick, not against an earlier one.
  EXPECT_FALSE(cache.DropIfStale(path, 0));
  // A tick 10 milliseconds ahead is later than any insertion above, so the whole path is stale and
  // dropped.
  EXPECT_TRUE(cache.DropIfStale(path, ::GetTickCount() + 10));
  EXPECT_EQ(0u, cache.CountOf(path));
}

TEST(DevmodeInMemoryCacheTest, ManyThreadsShareOneStore) {
  DevmodeInMemoryCache cache;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&cache, t] {
      // Threads 1 and 3 share path "a", threads 0 and 2 path "b", so there is contention both
      // within a path and between paths.
      CXString path(t % 2 ? u"a" : u"b");
      ByteBuffer bytes(16, static_cast<unsigned char>(t));
      ByteBuffer found;
      for (std::uint32_t i = 0; i < 500; ++i) {
        // 150 different hashes are more than a path holds, so insertions keep setting off pruning
        // while the other threads read and drop.
        cache.Insert(path, i % 150, bytes);
        // 7 and 150 have no common factor, so the lookups pass through all 150 hashes in another
        // order than the insertions. The answer is ignored, since another thread may have removed
        // the entry at any moment.
        cache.Lookup(path, (i * 7) % 150, found);
        if (i % 97 == 0) cache.DropIfStale(path, 0);
        if (i % 211 == 0) cache.Drop(path);
      }
    });
  for (auto& thread : threads) thread.join();
  // What remains depends on how the threads interleaved, so only the upper bound can be tested;
  // beyond that, the test relies on the threads finishing without a crash or a deadlock.
  EXPECT_LE(cache.CountOf(CXString(u"a")), DevmodeInMemoryCache::kCapacity);
}

}  // namespace
