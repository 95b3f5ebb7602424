// Cabinet extraction to folders: created target folders, the three replace rules, a missing
// cabinet, and cabinets whose names would leave the target.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CCabFileMpt.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"

extern "C" char** environ;

namespace fs = std::filesystem;

namespace {

int RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(fs::path const& path, std::string const& text, std::time_t when) {
  std::ofstream(path, std::ios::binary) << text;
  utimbuf times{when, when};
  utime(path.c_str(), &times);
}

class CCabFileMptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c = tlm::platform::MapPath(u"C:\\");
    fs::create_directories(c / "src");
    Write(c / "src" / "a.txt", "fresh a", kWhen);
    ASSERT_EQ(RunTool({"gcab", "-c", "-z", "-n", (c / "set.cab").string(), (c / "src" / "a.txt").string()}), 0);
  }

  static constexpr std::time_t kWhen = 1700000000;  // an even second
  tlm::testing::TempRoot root;
  fs::path c;
  CCabFileMpt mpt;
};

TEST_F(CCabFileMptTest, ExtractsIntoAFolderItCreates) {
  CXString cabinet(u"C:\\set.cab"), folder(u"C:\\new\\deeper");
  int result = -1;
  EXPECT_EQ(mpt.ExtractCabFile(cabinet, folder, result, CCabFileMpt::eNeverOverwrite), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read(c / "new" / "deeper" / "a.txt"), "fresh a");
}

TEST_F(CCabFileMptTest, ReplacesExistingFilesByTheFlags) {
  struct Case {
    char const* label;
    CCabFileMpt::_CAB_OverwriteFlags flags;
    std::time_t existingTime;
    char const* expected;
    int result;
  };
  for (Case const& t : {Case{"never", CCabFileMpt::eNeverOverwrite, kWhen + 3600, "old", 0},
                        Case{"always", CCabFileMpt::eAlwaysOverwrite, kWhen, "fresh a", 0},
                        Case{"same time kept", CCabFileMpt::eOverwriteIfNotUpToDate, kWhen, "old", CCabFileMpt::kUpToDate},
                        Case{"hour differs", CCabFileMpt::eOverwriteIfNotUpToDate, kWhen + 3600, "fresh a", 0},
                        Case{"day differs", CCabFileMpt::eOverwriteIfNotUpToDate, kWhen + 86400, "fresh a", 0}}) {
    SCOPED_TRACE(t.label);
    fs::create_directories(c / "out");
    Write(c / "out" / "a.txt", "old", t.existingTime);
    CXString cabinet(u"C:\\set.cab"), folder(u"C:\\out");
    int result = -1;
    EXPECT_EQ(mpt.ExtractCabFile(cabinet, folder, result, t.flags), 1);
    EXPECT_EQ(result, t.result);
    EXPECT_EQ(Read(c / "out" / "a.txt"), t.expected);
  }
}

TEST_F(CCabFileMptTest, ReportsAMissingCabinet) {
  CXString cabinet(u"C:\\missing.cab"), folder(u"C:\\out");
  int result = 0;
  EXPECT_EQ(mpt.ExtractCabFile(cabinet, folder, result, CCabFileMpt::eAlwaysOverwrite), 0);
  EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
}

TEST_F(CCabFileMptTest, RefusesNamesThatLeaveTheTarget) {
  // gcab strips "../", so its entry "xxxevil.txt" is patched to "..\\evil.txt" (names carry no checksum).
  Write(c / "src" / "xxxevil.txt", "evil", kWhen);
  ASSERT_EQ(RunTool({"gcab", "-c", "-n", (c / "evil.cab").string(), (c / "src" / "xxxevil.txt").string()}), 0);
  std::string bytes = Read(c / "evil.cab");
  std::size_t at = bytes.find("xxxevil.txt");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 3, "..\\");
  std::ofstream(c / "evil.cab", std::ios::binary | std::ios::trunc) << bytes;
  fs::create_directories(c / "target");
  CXString cabinet(u"C:\\evil.cab"), folder(u"C:\\target");
  int result = 0;
  EXPECT_EQ(mpt.ExtractCabFile(cabinet, folder, result, CCabFileMpt::eAlwaysOverwrite), 0);
  EXPECT_EQ(result, ERROR_INVALID_DATA);
  EXPECT_TRUE(fs::is_empty(c / "target"));
  EXPECT_FALSE(fs::exists(c / "evil.txt"));
}

// A folder link already in the target leads elsewhere: neither folders nor files are made through
// it, and the extraction fails as for a folder that cannot be made.
TEST_F(CCabFileMptTest, MakesNothingThroughAFolderLinkInTheTarget) {
  // gcab keeps no folders with -n, so the entry "linked_deeper_f.txt" is patched to "linked\\deeper\\f.txt".
  Write(c / "src" / "linked_deeper_f.txt", "through", kWhen);
  ASSERT_EQ(RunTool({"gcab", "-c", "-n", (c / "nested.cab").string(), (c / "src" / "linked_deeper_f.txt").string()}),
            0);
  std::string bytes = Read(c / "nested.cab");
  std::size_t at = bytes.find("linked_deeper_f.txt");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 6] = bytes[at + 13] = '\\';
  std::ofstream(c / "nested.cab", std::ios::binary | std::ios::trunc) << bytes;
  fs::create_directories(c / "target");
  fs::create_directories(c / "outside");
  fs::create_directory_symlink(c / "outside", c / "target" / "linked");

  CXString cabinet(u"C:\\nested.cab"), folder(u"C:\\target");
  int result = 0;
  EXPECT_EQ(mpt.ExtractCabFile(cabinet, folder, result, CCabFileMpt::eAlwaysOverwrite), 0);
  EXPECT_EQ(result, ERROR_CANNOT_MAKE);
  EXPECT_TRUE(fs::is_empty(c / "outside"));
}

TEST_F(CCabFileMptTest, ExtractsTheWantedFileOnly) {
  Write(c / "src" / "b.txt", "fresh b", kWhen);
  ASSERT_EQ(RunTool({"gcab", "-c", "-z", "-n", (c / "two.cab").string(), (c / "src" / "a.txt").string(),
                     (c / "src" / "b.txt").string()}),
            0);
  CXString cabinet(u"C:\\two.cab"), folder(u"C:\\pick"), wanted(u"B.TXT");
  int result = -1;
  EXPECT_EQ(mpt.ExtractCabFile(cabinet, folder, wanted, result, CCabFileMpt::eAlwaysOverwrite), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read(c / "pick" / "b.txt"), "fresh b");
  EXPECT_FALSE(fs::exists(c / "pick" / "a.txt"));
}

}  // namespace

namespace {

TEST_F(CCabFileMptTest, AFileThatCannotBeWrittenIsAFailure) {
  // The target name is taken by a folder, so the extracted file cannot be renamed into place.
  fs::create_directories(c / "busy" / "a.txt" / "inside");
  CXString cabinet(u"C:\\set.cab"), folder(u"C:\\busy");
  int result = 0;
  EXPECT_EQ(mpt.ExtractCabFile(cabinet, folder, result, CCabFileMpt::eAlwaysOverwrite), 0);
  EXPECT_NE(result, 0);
  EXPECT_TRUE(fs::is_directory(c / "busy" / "a.txt"));
}

}  // namespace
