// The registry shared by processes: concurrent writers lose nothing, a killed writer leaves no partial value.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "PipedProcess.h"
#include "RegistryTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/registry.h"

using tlm::testing::Pattern;
using tlm::testing::PatternName;
using tlm::testing::QueryBytes;
using tlm::testing::ScopedKey;

namespace {

// A run of the writer helper program, which reports each value it committed on a line.
class WriterProcess : public tlm::testing::PipedProcess {
 public:
  WriterProcess(const std::string& key, const std::string& writer, unsigned count, std::size_t size)
      : PipedProcess("platform_registry_writer", {key, writer, std::to_string(count), std::to_string(size)}) {}

  /// The index of the next value the writer reports committed; -1 at the end of its output.
  long NextCommitted() {
    std::string line;
    return Line(line) ? std::strtol(line.c_str(), nullptr, 10) : -1;
  }
};

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return answer;
}

}  // namespace

TEST(RegistryProcesses, ConcurrentWritersOfOneKeyLoseNothing) {
  tlm::testing::TempRoot root;  // fresh: both processes also race to create the database
  constexpr unsigned kCount = 150;
  constexpr std::size_t kSize = 512;
  WriterProcess first("SOFTWARE\\Shared", "first", kCount, kSize);
  WriterProcess second("SOFTWARE\\Shared", "second", kCount, kSize);
  int firstStatus = first.Wait(), secondStatus = second.Wait();
  ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
  ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);

  ScopedKey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2 * kCount);
  for (const char* writer : {"first", "second"})
    for (unsigned i = 0; i < kCount; ++i)
      ASSERT_EQ(QueryBytes(key.Get(), PatternName(writer, i).c_str()), Pattern(writer, i, kSize)) << writer << i;
  EXPECT_EQ(IntegrityCheck(root.Path() / "registry.db"), "ok");
}

TEST(RegistryProcesses, WriterKilledMidSeriesLeavesNoPartialValue) {
  tlm::testing::TempRoot root;
  constexpr unsigned kCount = 2000, kKillAfter = 25;
  constexpr std::size_t kSize = 64 * 1024;
  std::set<unsigned> committed;
  {
    WriterProcess writer("SOFTWARE\\Killed", "killed", kCount, kSize);
    for (long index; committed.size() < kKillAfter && (index = writer.NextCommitted()) >= 0;)
      committed.insert(static_cast<unsigned>(index));
    writer.Kill();
    for (long index; (index = writer.NextCommitted()) >= 0;) committed.insert(static_cast<unsigned>(index));
    int status = writer.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended before it was killed";
  }
  ASSERT_GE(committed.size(), kKillAfter);
  EXPECT_EQ(IntegrityCheck(root.Path() / "registry.db"), "ok");

  ScopedKey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Killed", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
  for (unsigned i : committed)
    EXPECT_EQ(QueryBytes(key.Get(), PatternName("killed", i).c_str()), Pattern("killed", i, kSize)) << i;
  // Whatever else is there (committed, not yet reported) is whole.
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    DWORD nameSize = 64, type = 0;
    std::vector<BYTE> data(kSize + 1);
    DWORD dataSize = static_cast<DWORD>(data.size());
    LSTATUS status = RegEnumValueW(key.Get(), i, name, &nameSize, nullptr, &type, data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    std::u16string text(name, nameSize);
    unsigned index = static_cast<unsigned>(std::stoul(std::string(text.begin() + 7, text.end())));  // "killed-N"
    data.resize(dataSize);
    EXPECT_EQ(data, Pattern("killed", index, kSize)) << index;
  }
}

// The stamp of a database moves with another process's commit, and stays while nothing changes.
TEST(RegistryProcesses, AnotherProcesssCommitMovesTheChangeStamp) {
  tlm::testing::TempRoot root;
  ScopedKey key;
  ASSERT_EQ(tlm::testing::CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Stamped", key), ERROR_SUCCESS);
  tlm::platform::RegistryChangeStamp before, again, after;
  ASSERT_EQ(tlm::platform::RegistryGetChangeStamp(HKEY_LOCAL_MACHINE, &before), ERROR_SUCCESS);
  ASSERT_EQ(QueryBytes(key.Get(), u"absent"), std::vector<BYTE>());  // a read moves nothing
  ASSERT_EQ(tlm::platform::RegistryGetChangeStamp(HKEY_LOCAL_MACHINE, &again), ERROR_SUCCESS);
  EXPECT_EQ(before, again);
  WriterProcess writer("SOFTWARE\\Stamped", "other", 1, 16);
  int status = writer.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(tlm::platform::RegistryGetChangeStamp(HKEY_LOCAL_MACHINE, &after), ERROR_SUCCESS);
  EXPECT_NE(before, after);
  EXPECT_EQ(QueryBytes(key.Get(), PatternName("other", 0).c_str()), Pattern("other", 0, 16));
}

namespace {

// The exit code of sqlite3's own shell run on `file` with `sql` (its output dropped).
int RunSqliteShell(const std::filesystem::path& file, const char* sql) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string path = file.string();
  char* argv[] = {const_cast<char*>("sqlite3"), path.data(), const_cast<char*>(sql), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

// A thread's first use of the user's hive leaves the locks of the process's other connections to
// it standing. Were they lost, a reader of another process that comes and goes would take itself
// for the file's last user and remove its log under them, and later writes of this process would
// go to a log the others do not see.
TEST(RegistryProcesses, AThreadsFirstUseOfAHiveLeavesTheProcesssLocksOnItStanding) {
  tlm::testing::TempRoot root;
  auto hive = root.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  ScopedKey key;
  ASSERT_EQ(tlm::testing::CreateKey(HKEY_CURRENT_USER, u"Software\\Shared", key), ERROR_SUCCESS);
  ASSERT_EQ(tlm::testing::SetValue(key.Get(), u"mine", REG_BINARY, Pattern("mine", 0, 16)), ERROR_SUCCESS);
  auto writeInThread = [](std::string const& writer) {
    std::thread([&] {
      ScopedKey own;
      ASSERT_EQ(tlm::testing::CreateKey(HKEY_CURRENT_USER, u"Software\\Shared", own), ERROR_SUCCESS);
      EXPECT_EQ(tlm::testing::SetValue(own.Get(), PatternName(writer, 0).c_str(), REG_BINARY, Pattern(writer, 0, 16)),
                ERROR_SUCCESS);
    }).join();
  };
  for (unsigned round = 0; round < 3; ++round) {
    std::string first = "first" + std::to_string(round), later = "later" + std::to_string(round);
    writeInThread(first);
    ASSERT_EQ(RunSqliteShell(hive, "SELECT count(*) FROM key_values"), 0);
    writeInThread(later);
    EXPECT_EQ(QueryBytes(key.Get(), PatternName(first, 0).c_str()), Pattern(first, 0, 16)) << round;
    EXPECT_EQ(QueryBytes(key.Get(), PatternName(later, 0).c_str()), Pattern(later, 0, 16)) << round;
  }
  EXPECT_EQ(IntegrityCheck(hive), "ok");
}
