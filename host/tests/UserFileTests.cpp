// The one writer of files a command's user names: only regular files are written, through a link
// to one, whole or not at all, with the mode and owner an existing file had and no temporary left.
#include "UserFile.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::host::FileError;
using tlm::host::WriteFileWhole;

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The user a test's child acts as when the test runs as the superuser, whose rights let it write
// anywhere.
constexpr uid_t kOtherUser = 65534;

// Writes `size` bytes to `name` with WriteFileWhole in a child process whose working folder is
// `folder` (so that no folder above it needs to be open to others), under a file-size limit of
// 4096 bytes with SIGXFSZ ignored, as the unprivileged kOtherUser when the test is the superuser:
// the text of the FileError it met, or "written".
std::string WriteAsChild(const fs::path& folder, const std::string& name, std::size_t size) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (chdir(folder.c_str()) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)) _exit(11);
    std::string answer = "written";
    try {
      WriteFileWhole(name, std::vector<BYTE>(size, 'x'));
    } catch (const FileError& error) {
      answer = error.what();
    }
    ssize_t n = write(pipeFds[1], answer.data(), answer.size());
    _exit(n == static_cast<ssize_t>(answer.size()) ? 0 : 12);
  }
  close(pipeFds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed " + std::to_string(status);
}

class UserFile : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(Dir()); }
  // A folder of its own: the system root holds folders of the emulated machine.
  fs::path Dir() const { return m_root.Path() / "files"; }
  // The names in the folder, so that a test sees any temporary left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(UserFile, RefusesWhatIsNoRegularFileAndChangesNothing) {
  ASSERT_EQ(mkfifo((Dir() / "fifo").c_str(), 0600), 0);
  fs::create_directory(Dir() / "folder");
  fs::create_symlink(Dir() / "nowhere", Dir() / "dangling");
  fs::create_symlink(Dir() / "fifo", Dir() / "to-fifo");
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (Dir() / "socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  bool device = geteuid() == 0 && mknod((Dir() / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {{"fifo", "is a FIFO"},
                        {"folder", "is a folder"},
                        {"socket", "is a socket"},
                        {"dangling", "is a symbolic link that leads to no file"},
                        {"to-fifo", "is a FIFO"},
                        {"device", "is a device"}};
  const auto before = Names();
  for (const Case& c : cases) {
    if (std::string(c.name) == "device" && !device) continue;
    try {
      WriteFileWhole(Dir() / c.name, Bytes("x"));
      ADD_FAILURE() << c.name << " was written";
    } catch (const FileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << c.name << ": " << error.what();
    }
  }
  close(sock);
  EXPECT_EQ(Names(), before);
  if (device) {
    struct stat st {};
    ASSERT_EQ(lstat((Dir() / "device").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

TEST_F(UserFile, WritesThroughALinkAndKeepsModeAndOwner) {
  fs::path target = Dir() / "target", link = Dir() / "link";
  std::ofstream(target) << "old";
  fs::create_symlink(target, link);
  ASSERT_EQ(chmod(target.c_str(), 0400), 0);
  bool chowned = geteuid() == 0 && chown(target.c_str(), 4242, 4343) == 0;

  WriteFileWhole(link, Bytes("new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(tlm::testing::ReadWholeFile(target), "new");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0400u);
  if (chowned) {
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"link", "target"}));
}

TEST_F(UserFile, NewFileGetsTheUmaskAndTheTemporaryIsUnpredictable) {
  mode_t old = umask(027);
  WriteFileWhole(Dir() / "a", Bytes("1"));
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((Dir() / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Links planted at the names an older writer used are never followed nor replaced.
  std::ofstream(Dir() / "victim") << "keep";
  for (const char* planted : {"b.partial", ".b.XXXXXX", "b.tmp", ".b.tmp"})
    fs::create_symlink(Dir() / "victim", Dir() / planted);
  WriteFileWhole(Dir() / "b", Bytes("2"));
  EXPECT_EQ(tlm::testing::ReadWholeFile(Dir() / "victim"), "keep");
  EXPECT_EQ(tlm::testing::ReadWholeFile(Dir() / "b"), "2");
  EXPECT_EQ(Names(), (std::vector<std::string>{".b.XXXXXX", ".b.tmp", "a", "b", "b.partial", "b.tmp", "victim"}));
}

TEST_F(UserFile, AWriteThatFailsLeavesTheEarlierFileAndNoTemporary) {
  fs::path file = Dir() / "state";
  std::ofstream(file) << "earlier";
  // A file-size limit makes the write fail half-way, as a full disk would.
  struct sigaction ignore {}, oldAction {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &oldAction);
  rlimit oldLimit{};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(WriteFileWhole(file, std::vector<BYTE>(100000, 'x')), FileError);
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  sigaction(SIGXFSZ, &oldAction, nullptr);
  EXPECT_EQ(tlm::testing::ReadWholeFile(file), "earlier");
  EXPECT_EQ(Names(), std::vector<std::string>{"state"});
}

// A file the writer may change but cannot replace (its folder takes no new file, or a new file
// could not keep its owner) is never written over in place, where a full disk or a size limit
// would leave only part of either: the write fails naming the file, which stays as it was.
TEST_F(UserFile, AFileThatCannotBeReplacedIsNeverWrittenInPlace) {
  const bool root = geteuid() == 0;
  const uid_t writer = root ? kOtherUser : geteuid();
  struct Case {
    const char* folder;
    bool folderWritable;  // for the writer
    bool fileOwnedByWriter;
    const char* why;
  };
  const Case cases[] = {
      {"closed folder", false, true, "cannot be replaced whole: no new file can be made beside it (Permission denied)"},
      // Only the superuser can give a file away to test this one.
      {"other owner", true, false, "cannot be replaced whole: a new file cannot keep its owner (Operation not permitted)"},
  };
  for (const Case& c : cases) {
    if (!c.fileOwnedByWriter && !root) continue;
    SCOPED_TRACE(c.folder);
    fs::path folder = Dir() / c.folder, file = folder / "state";
    fs::create_directory(folder);
    std::ofstream(file) << "earlier";
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    if (root) {
      ASSERT_EQ(chown(folder.c_str(), c.folderWritable ? writer : 0, c.folderWritable ? writer : 0), 0);
      ASSERT_EQ(chown(file.c_str(), c.fileOwnedByWriter ? writer : 0, c.fileOwnedByWriter ? writer : 0), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.folderWritable ? 0755 : 0555), 0);

    std::string answer = WriteAsChild(folder, "state", 100000);
    EXPECT_EQ(answer, std::string("state: ") + c.why);
    EXPECT_EQ(tlm::testing::ReadWholeFile(file), "earlier");
    // A write that fits is refused all the same: the old file is not truncated first.
    EXPECT_EQ(WriteAsChild(folder, "state", 10), std::string("state: ") + c.why);
    EXPECT_EQ(tlm::testing::ReadWholeFile(file), "earlier");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"state"});
    chmod(folder.c_str(), 0755);
  }
}

}  // namespace
