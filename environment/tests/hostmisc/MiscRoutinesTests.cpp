// Tests of the miscellaneous routines: version texts, deleting and copying folder trees by the
// overwrite modes, and finding and ending the caller's own processes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MiscRoutines.h"
#include "TempRoot.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/ui.h"

namespace {

namespace fs = std::filesystem;

fs::path Host(std::u16string const& path) { return tlm::platform::MapPath(path); }

void Write(std::u16string const& path, std::string const& text, std::string const& version = {}) {
  fs::create_directories(Host(path).parent_path());
  std::ofstream(Host(path)) << text;
  if (!version.empty()) std::ofstream(Host(path + u".version")) << "[fixed]\nFileVersion = " << version << "\n";
}

std::string Read(std::u16string const& path) {
  std::ifstream in(Host(path));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void SetWriteTime(std::u16string const& path, int secondsAgo) {
  fs::last_write_time(Host(path), fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

class MiscRoutinesTest : public ::testing::Test {
 protected:
  tlm::testing::TempRoot m_root;
  MiscRoutines m_misc;
};

TEST_F(MiscRoutinesTest, VersionTextsCompareByTheirSixtyFourBitValues) {
  struct Case {
    char16_t const* first;
    char16_t const* second;
    MiscRoutines::VersionEnum expected;
  } const cases[] = {
      {u"1.2", u"1.2.0.0", MiscRoutines::VERSION_EQUAL},
      {u"1.10", u"1.9", MiscRoutines::VERSION_FIRST_GREATER},
      {u"2.0.0.0", u"10.0.0.0", MiscRoutines::VERSION_SECOND_GREATER},
      {u"1.2.3.4.5", u"1.2", MiscRoutines::VERSION_NOT_COMPARABLE},
      {u"", u"1", MiscRoutines::VERSION_NOT_COMPARABLE},
      {u"1", u"  ", MiscRoutines::VERSION_NOT_COMPARABLE},
      {u"0.70000", u"1.4464", MiscRoutines::VERSION_EQUAL},  // parts are not limited to 16 bits
  };
  for (auto const& c : cases)
    EXPECT_EQ(m_misc.CompareFileVersionStrings(c.first, c.second), c.expected) << static_cast<int>(c.first[0]);
  ULONGLONG value = 1;
  EXPECT_TRUE(m_misc.GetULLVersionFromStringVersion(u"5.173.11.2", value));
  EXPECT_EQ(value, (5ull << 48) | (173ull << 32) | (11ull << 16) | 2ull);
  EXPECT_FALSE(m_misc.GetULLVersionFromStringVersion(u"1.2.3.4.5", value));
  EXPECT_EQ(value, 0u);
}

TEST_F(MiscRoutinesTest, DeleteDirHonoursRecursionAndKeepFolder) {
  Write(u"C:\\d\\a.txt", "a");
  Write(u"C:\\d\\sub\\b.txt", "b");
  EXPECT_TRUE(m_misc.DeleteDir(u"C:\\d\\", false, false, true));
  EXPECT_FALSE(fs::exists(Host(u"C:\\d\\a.txt")));
  EXPECT_TRUE(fs::exists(Host(u"C:\\d\\sub\\b.txt")));
  // Without recursion the folder cannot go while a sub-folder is left.
  EXPECT_FALSE(m_misc.DeleteDir(u"C:\\d", false, false, false));
  EXPECT_TRUE(m_misc.DeleteDir(u"C:\\d", true, false, false));
  EXPECT_FALSE(fs::exists(Host(u"C:\\d")));
  EXPECT_FALSE(m_misc.DeleteDir(u"C:\\d", true, false, false));
}

TEST_F(MiscRoutinesTest, DeleteDirKeepsAFolderWhoseFileIsLocked) {
  Write(u"C:\\locked\\held.txt", "held");
  Write(u"C:\\locked\\free.txt", "free");
  HANDLE held = ::CreateFileW(u"C:\\locked\\held.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(m_misc.DeleteDir(u"C:\\locked", true, true, false));
  EXPECT_TRUE(fs::exists(Host(u"C:\\locked\\held.txt")));
  EXPECT_FALSE(fs::exists(Host(u"C:\\locked\\free.txt")));
  EXPECT_FALSE(m_misc.DeleteDir(u"C:\\locked", true, false, true));
  ::CloseHandle(held);
  EXPECT_TRUE(m_misc.DeleteDir(u"C:\\locked", true, false, false));
  EXPECT_FALSE(fs::exists(Host(u"C:\\locked")));
}

// Links met in the tree are removed as links: what they point at lies outside and stays whole.
TEST_F(MiscRoutinesTest, DeleteDirRemovesLinksAndNeverTheirTargets) {
  Write(u"C:\\outside\\keep.txt", "keep");
  Write(u"C:\\outside\\sub\\deep.txt", "deep");
  Write(u"C:\\tree\\own.txt", "own");
  fs::create_directory_symlink(Host(u"C:\\outside"), Host(u"C:\\tree") / "folderlink");
  fs::create_symlink(Host(u"C:\\outside\\keep.txt"), Host(u"C:\\tree") / "filelink");
  fs::permissions(Host(u"C:\\outside\\keep.txt"), fs::perms::owner_read);

  // Without recursion a folder link is a sub-folder and stays; the file link goes, its target untouched.
  EXPECT_TRUE(m_misc.DeleteDir(u"C:\\tree", false, false, true));
  EXPECT_TRUE(fs::is_symlink(Host(u"C:\\tree") / "folderlink"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host(u"C:\\tree") / "filelink")));
  EXPECT_EQ(fs::status(Host(u"C:\\outside\\keep.txt")).permissions() & fs::perms::owner_write, fs::perms::none);

  EXPECT_TRUE(m_misc.DeleteDir(u"C:\\tree", true, false, false));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host(u"C:\\tree"))));
  EXPECT_EQ(Read(u"C:\\outside\\keep.txt"), "keep");
  EXPECT_EQ(Read(u"C:\\outside\\sub\\deep.txt"), "deep");

  // A link given as the folder itself: the link goes, or with keep folder nothing is touched.
  fs::create_directory_symlink(Host(u"C:\\outside"), Host(u"C:\\") / "toplink");
  EXPECT_FALSE(m_misc.DeleteDir(u"C:\\toplink", true, false, true));
  EXPECT_TRUE(fs::is_symlink(Host(u"C:\\") / "toplink"));
  EXPECT_TRUE(m_misc.DeleteDir(u"C:\\toplink\\", true, false, false));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host(u"C:\\") / "toplink")));
  EXPECT_EQ(Read(u"C:\\outside\\sub\\deep.txt"), "deep");
}

TEST_F(MiscRoutinesTest, FileQueries) {
  Write(u"C:\\q\\f.txt", "f");
  EXPECT_TRUE(m_misc.DoesThisFileExist(u"C:\\q\\f.txt"));
  EXPECT_FALSE(m_misc.DoesThisFileExist(u"C:\\q"));
  EXPECT_TRUE(m_misc.DoesThisFileOrFolderExist(u"C:\\q"));
  EXPECT_FALSE(m_misc.DoesThisFileOrFolderExist(u"C:\\q\\none"));
}

TEST_F(MiscRoutinesTest, FileCopyModesFollowVersionsThenTimes) {
  struct Case {
    MiscRoutines::OverwriteFilesEnum mode;
    std::string sourceVersion, destinationVersion;
    int sourceAge, destinationAge;
    bool destinationExists, copied;
  } const cases[] = {
      {MiscRoutines::OVERWRITE_ALWAYS, "", "", 0, 0, true, true},
      {MiscRoutines::OVERWRITE_NEVER, "", "", 0, 0, true, false},
      {MiscRoutines::OVERWRITE_NEVER, "", "", 0, 0, false, true},
      {MiscRoutines::OVERWRITE_IF_NEWER, "2.0.0.0", "10.0.0.0", 0, 100, true, false},
      {MiscRoutines::OVERWRITE_IF_NEWER, "10.0.0.0", "2.0.0.0", 100, 0, true, true},
      {MiscRoutines::OVERWRITE_IF_NEWER, "1.0.0.0", "", 100, 0, true, true},  // only the source has one
      {MiscRoutines::OVERWRITE_IF_NEWER, "", "1.0.0.0", 0, 100, true, false},
      {MiscRoutines::OVERWRITE_IF_NEWER, "", "", 0, 100, true, true},   // newer by time
      {MiscRoutines::OVERWRITE_IF_NEWER, "", "", 100, 0, true, false},
      {MiscRoutines::OVERWRITE_IF_NEWER, "3.0.0.0", "3.0.0.0", 0, 0, true, false},
      {MiscRoutines::OVERWRITE_IF_NEWER_OR_SAME, "3.0.0.0", "3.0.0.0", 0, 0, true, true},
      {MiscRoutines::OVERWRITE_IF_NEWER, "", "", 0, 0, false, true},
  };
  int index = 0;
  for (auto const& c : cases) {
    std::u16string folder = u"C:\\copy" + std::u16string(1, static_cast<char16_t>(u'a' + index++));
    std::u16string source = folder + u"\\src.dll", destination = folder + u"\\dst.dll";
    Write(source, "new", c.sourceVersion);
    SetWriteTime(source, c.sourceAge);
    if (c.destinationExists) {
      Write(destination, "old", c.destinationVersion);
      SetWriteTime(destination, c.destinationAge);
    }
    EXPECT_EQ(m_misc.XCopyFile(source.c_str(), destination.c_str(), c.mode, false, false), c.copied) << index;
    EXPECT_EQ(Read(destination), c.copied ? "new" : "old") << index;
  }
  EXPECT_FALSE(m_misc.XCopyFile(u"C:\\none", u"C:\\x", MiscRoutines::OVERWRITE_ALWAYS, false, false));
  EXPECT_FALSE(m_misc.XCopyFile(u"", u"C:\\x", MiscRoutines::OVERWRITE_ALWAYS, false, false));
}

TEST_F(MiscRoutinesTest, NewerOnlyModesApplyToEachFileInsideFolders) {
  Write(u"C:\\src\\newer.txt", "source");
  Write(u"C:\\src\\older.txt", "source");
  Write(u"C:\\src\\sub\\added.txt", "source");
  Write(u"C:\\dst\\newer.txt", "destination");
  Write(u"C:\\dst\\older.txt", "destination");
  Write(u"C:\\dst\\only.txt", "destination");
  SetWriteTime(u"C:\\src\\newer.txt", 0);
  SetWriteTime(u"C:\\dst\\newer.txt", 100);
  SetWriteTime(u"C:\\src\\older.txt", 100);
  SetWriteTime(u"C:\\dst\\older.txt", 0);
  EXPECT_TRUE(m_misc.XCopyFile(u"C:\\src", u"C:\\dst", MiscRoutines::OVERWRITE_IF_NEWER, false, true));
  EXPECT_EQ(Read(u"C:\\dst\\newer.txt"), "source");
  EXPECT_EQ(Read(u"C:\\dst\\older.txt"), "destination");  // a newer file in the destination stays
  EXPECT_EQ(Read(u"C:\\dst\\only.txt"), "destination");
  EXPECT_EQ(Read(u"C:\\dst\\sub\\added.txt"), "source");

  // Always overwriting replaces the folder and answers the copy's outcome.
  EXPECT_TRUE(m_misc.XCopyFile(u"C:\\src", u"C:\\dst", MiscRoutines::OVERWRITE_ALWAYS, false, true));
  EXPECT_EQ(Read(u"C:\\dst\\older.txt"), "source");
  EXPECT_FALSE(fs::exists(Host(u"C:\\dst\\only.txt")));
  EXPECT_FALSE(m_misc.XCopyFile(u"C:\\src", u"C:\\dst", MiscRoutines::OVERWRITE_NEVER, false, true));
}

TEST_F(MiscRoutinesTest, FolderEntriesAreCopiedByPatternAndTheCurrentFolderIsKept) {
  Write(u"C:\\from\\a.ini", "a");
  Write(u"C:\\from\\b.txt", "b");
  Write(u"C:\\from\\conf\\c.ini", "c");
  WCHAR before[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, before);
  EXPECT_TRUE(m_misc.XCopyFileDir(u"C:\\from\\", u"C:\\to\\", u"*.ini", true, false, MiscRoutines::OVERWRITE_ALWAYS, false));
  EXPECT_EQ(Read(u"C:\\to\\a.ini"), "a");
  EXPECT_FALSE(fs::exists(Host(u"C:\\to\\b.txt")));
  WCHAR after[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_EQ(std::u16string(after), std::u16string(before));

  EXPECT_FALSE(m_misc.XCopyFileDir(u"C:\\from", u"C:\\missing", u"*", false, false, MiscRoutines::OVERWRITE_ALWAYS, false));
  EXPECT_FALSE(fs::exists(Host(u"C:\\missing")));
  EXPECT_FALSE(m_misc.XCopyFileDir(u".", u"C:\\to", u"*", true, false, MiscRoutines::OVERWRITE_ALWAYS, false));
  EXPECT_FALSE(m_misc.XCopyFileDir(u"C:\\nowhere", u"C:\\to", u"*", true, false, MiscRoutines::OVERWRITE_ALWAYS, false));
}

// The process's current folder is put back when a test ends.
class CurrentFolderGuard {
 public:
  CurrentFolderGuard() : m_folder(fs::current_path()) {}
  ~CurrentFolderGuard() { fs::current_path(m_folder); }
  CurrentFolderGuard(CurrentFolderGuard const&) = delete;
  CurrentFolderGuard& operator=(CurrentFolderGuard const&) = delete;

 private:
  fs::path m_folder;
};

// Relative folders are taken against the caller's current folder, which the copy leaves alone.
TEST_F(MiscRoutinesTest, RelativeFoldersAreCopiedFromTheCallersCurrentFolder) {
  CurrentFolderGuard guard;
  Write(u"C:\\base\\from\\a.ini", "a");
  Write(u"C:\\base\\from\\conf\\c.ini", "c");
  Write(u"C:\\base\\old\\stale.ini", "stale");
  ASSERT_TRUE(::SetCurrentDirectoryW(u"C:\\base"));
  fs::path const current = fs::current_path();

  EXPECT_TRUE(m_misc.XCopyFileDir(u"from", u"to\\", u"*", true, false, MiscRoutines::OVERWRITE_ALWAYS, false));
  EXPECT_EQ(Read(u"C:\\base\\to\\a.ini"), "a");
  EXPECT_EQ(Read(u"C:\\base\\to\\conf\\c.ini"), "c");
  EXPECT_FALSE(fs::exists(Host(u"C:\\base\\from\\to")));
  EXPECT_EQ(fs::current_path(), current);

  // Cleaning a relative destination cleans the folder the caller means.
  EXPECT_TRUE(m_misc.XCopyFileDir(u".\\from", u"old", u"*.ini", false, true, MiscRoutines::OVERWRITE_ALWAYS, false));
  EXPECT_FALSE(fs::exists(Host(u"C:\\base\\old\\stale.ini")));
  EXPECT_EQ(Read(u"C:\\base\\old\\a.ini"), "a");
  EXPECT_EQ(fs::current_path(), current);

  // A source that is not a folder copies nothing.
  EXPECT_FALSE(m_misc.XCopyFileDir(u"from\\a.ini", u"to", u"*", true, false, MiscRoutines::OVERWRITE_ALWAYS, false));
  EXPECT_FALSE(m_misc.XCopyFileDir(u"..", u"to", u"*", true, false, MiscRoutines::OVERWRITE_ALWAYS, false));
  EXPECT_EQ(fs::current_path(), current);
}

// A copy of the sleep program under a name no other program of the machine runs, so that
// ending "all instances" touches only this test's children.
class Sleeper {
 public:
  Sleeper() : m_name("tlmslp" + std::to_string(::getpid() % 100000)), m_path(fs::temp_directory_path() / m_name) {
    fs::copy_file("/bin/sleep", m_path, fs::copy_options::overwrite_existing);
    fs::permissions(m_path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  ~Sleeper() {
    std::error_code ec;
    fs::remove(m_path, ec);
  }
  Sleeper(Sleeper const&) = delete;
  Sleeper& operator=(Sleeper const&) = delete;

  std::u16string Name() const { return std::u16string(m_name.begin(), m_name.end()); }
  std::string const& NarrowName() const { return m_name; }
  fs::path const& Path() const { return m_path; }
  /// Starts `count` children that sleep for 30 seconds.
  std::vector<HANDLE> Start(int count) const {
    std::string const narrow = m_path.string();
    std::u16string path(narrow.begin(), narrow.end());
    std::vector<HANDLE> started;
    MiscRoutines misc;
    for (int i = 0; i < count; ++i) {
      HANDLE process = nullptr;
      if (misc.LaunchBinary(path.c_str(), (path + u" 30").c_str(), MiscRoutines::WAIT_NONE, &process))
        started.push_back(process);
    }
    return started;
  }

 private:
  std::string m_name;
  fs::path m_path;
};

// How many of the processes have ended: an ended process is reaped a moment after it was killed,
// so this waits (at most five seconds) until `expected` have ended, then gives the rest a short
// while to show that no more end.
int EndedOnceSettled(std::vector<HANDLE> const& processes, int expected) {
  auto count = [&processes] {
    int ended = 0;
    for (HANDLE h : processes) ended += ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    return ended;
  };
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (count() < expected && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return count();
}

TEST_F(MiscRoutinesTest, OwnProcessesAreFoundAndEnded) {
  Sleeper sleeper;
  std::vector<HANDLE> sleepers = sleeper.Start(3);
  ASSERT_EQ(sleepers.size(), 3u);
  DWORD id = 0;
  std::u16string upper = sleeper.Name();
  for (auto& c : upper) c = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
  ASSERT_TRUE(m_misc.TlmFindProcess(upper.c_str(), id));
  EXPECT_FALSE(m_misc.TlmFindProcess(u"no-such-program", id));

  EXPECT_EQ(m_misc.TlmKillProcess(sleeper.Name().c_str(), 0, true, false), 2);
  EXPECT_EQ(EndedOnceSettled(sleepers, 1), 1);
  // Without force a program that does not close is terminated after the wait.
  EXPECT_EQ(m_misc.TlmKillProcess(sleeper.Name().c_str(), 50, false, true), 2);
  for (HANDLE h : sleepers) {
    EXPECT_EQ(::WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    ::CloseHandle(h);
  }
  EXPECT_EQ(m_misc.TlmKillProcess(sleeper.Name().c_str(), 0, true, true), 0);
}

TEST_F(MiscRoutinesTest, AllInstancesStopsAfterFortyNineAttempts) {
  Sleeper sleeper;
  std::vector<HANDLE> sleepers = sleeper.Start(60);
  ASSERT_EQ(sleepers.size(), 60u);
  EXPECT_EQ(m_misc.TlmKillProcess(sleeper.Name().c_str(), 0, true, true), 2);
  EXPECT_EQ(EndedOnceSettled(sleepers, 49), 49);
  for (HANDLE h : sleepers) {
    ::TerminateProcess(h, 0);
    ::WaitForSingleObject(h, 5000);
    ::CloseHandle(h);
  }
}

TEST_F(MiscRoutinesTest, ProcessesOfOtherUsersAreNeitherFoundNorEnded) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a process of another user needs root";
  Sleeper sleeper;
  if (!tlm::testing::OtherAccountsCanReach(sleeper.Path()))
    GTEST_SKIP() << "the temporary folder is closed to other accounts: " << sleeper.Path().parent_path();
  std::string const& name = sleeper.NarrowName();
  fs::path const& program = sleeper.Path();
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) ::execl(program.c_str(), program.c_str(), "30", nullptr);
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  // Wait until the child runs the program as the other user.
  for (int i = 0; i < 200; ++i) {
    std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
    std::string running;
    std::getline(comm, running);
    if (running == name) break;
    ::usleep(10000);
  }
  std::u16string const wide = sleeper.Name();
  DWORD id = 0;
  EXPECT_FALSE(m_misc.TlmFindProcess(wide.c_str(), id));
  EXPECT_EQ(m_misc.TlmKillProcess(wide.c_str(), 0, true, true), 0);
  EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0);  // still running
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST_F(MiscRoutinesTest, LaunchBinaryWaitsAsAsked) {
  HANDLE process = nullptr;
  ASSERT_TRUE(m_misc.LaunchBinary(u"/bin/true", u"", MiscRoutines::WAIT_FOR_FIRST_THREAD, &process));
  EXPECT_EQ(::WaitForSingleObject(process, 0), WAIT_OBJECT_0);
  ::CloseHandle(process);
  EXPECT_FALSE(m_misc.LaunchBinary(u"C:\\no\\such.exe", u"", MiscRoutines::WAIT_NONE));
}

}  // namespace

TEST_F(MiscRoutinesTest, TextTooWideForItsControlIsCutAndTheFullTextBecomesTheTooltip) {
  HWND owner = ::CreateWindowExW(0, WC_STATICW, u"owner", 0, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr);
  HWND control = ::CreateWindowExW(0, WC_STATICW, u"", WS_CHILD, 0, 0, 80, 16, owner, nullptr, nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  CXString text(u"Paper && Quality settings");
  CXString tooltip;
  MiscToolInfo info{};
  ASSERT_TRUE(m_misc.FormatStringToFitControlSize(owner, control, text, tooltip, true, true, &info, true));
  EXPECT_EQ(std::u16string(text), u"Paper &&...");  // seven shown characters and the ellipsis
  EXPECT_EQ(std::u16string(tooltip), u"Paper & Quality settings");
  EXPECT_EQ(info.hwnd, owner);
  WCHAR shown[64] = {};
  ::GetWindowTextW(control, shown, 64);
  EXPECT_EQ(std::u16string(shown), u"Paper &&...");

  CXString fits(u"Short");
  EXPECT_FALSE(m_misc.FormatStringToFitControlSize(owner, control, fits, tooltip, true, false, nullptr, false));
  EXPECT_EQ(std::u16string(fits), u"Short");
  ::DestroyWindow(owner);
}
