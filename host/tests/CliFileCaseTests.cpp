// tlmhost meeting hostile files where it reads or writes its own: password files that are FIFOs,
// devices, folders or too large; a file it writes under a file-size limit; each run bounded in
// time and memory, so that a run that hangs or grows is a failure and not a stuck test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

// Longer than any sound run takes under the sanitizers; a run past it has hung.
constexpr std::chrono::seconds kDeadline{30};
// Far more than a run holds; a run past it grows without bound.
constexpr long kMaxResidentKiB = 1024 * 1024;

// The resident size of a process in KiB, or 0 when it is gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  return 0;
}

class CliFileCases : public ::testing::Test {
 protected:
  // Runs tlmhost; one that outlives the deadline or the memory bound is killed, and its exit
  // code is -1 with the reason in `err`.
  TlmhostRun Tlmhost(std::vector<std::string> args, rlim_t sizeLimit = RLIM_INFINITY) {
    std::string outFile = (root_.Path() / "tlmhost.out").string(), errFile = (root_.Path() / "tlmhost.err").string();
    pid_t pid = StartUnderSizeLimit(std::move(args), outFile, errFile, sizeLimit);
    if (pid < 0) return {-1, "", "cannot start tlmhost"};
    auto end = std::chrono::steady_clock::now() + kDeadline;
    std::string killed;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      long resident = ResidentKiB(pid);
      if (resident > kMaxResidentKiB) killed = "grew to " + std::to_string(resident / 1024) + " MiB";
      if (std::chrono::steady_clock::now() > end) killed = "hung";
      if (!killed.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return {-1, "", killed};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, tlm::testing::ReadWholeFile(outFile),
            tlm::testing::ReadWholeFile(errFile)};
  }
  tlm::testing::TempRoot root_;

 private:
  // Starts tlmhost with a limit on the size of the files it writes, and SIGXFSZ ignored so that a
  // write past it fails as on a full disk (both are inherited by the new process).
  static pid_t StartUnderSizeLimit(std::vector<std::string> args, const std::string& out, const std::string& err,
                                   rlim_t sizeLimit) {
    if (sizeLimit == RLIM_INFINITY) return tlm::testing::StartTlmhost(std::move(args), out, err);
    struct sigaction ignore {}, oldAction {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldAction);
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit limit = oldLimit;
    limit.rlim_cur = sizeLimit;
    pid_t pid = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? tlm::testing::StartTlmhost(std::move(args), out, err) : -1;
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    sigaction(SIGXFSZ, &oldAction, nullptr);
    return pid;
  }
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(CliFileCases, APasswordFileIsReadOnlyAsABoundedRegularFile) {
  const fs::path dir = root_.Path() / "password files";
  fs::create_directory(dir);
  const std::string secret = "Pa55-w0rd-that-stays-secret";
  const fs::path fifo = dir / "fifo", folder = dir / "folder", large = dir / "large", empty = dir / "empty",
                 toDevice = dir / "to-zero", missing = dir / "missing";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  std::ofstream(large) << secret << std::string(1 << 20, 'x');  // no line end for a megabyte
  std::ofstream{empty};
  fs::create_symlink("/dev/zero", toDevice);

  struct Case {
    fs::path file;
    std::string why;
  };
  const Case cases[] = {
      {fifo, "is a FIFO"},  // opening it for reading would wait for a writer for ever
      {"/dev/zero", "is a device"},  // reading it for a line end would never end
      {toDevice, "is a device"},
      {folder, "is a folder"},
      {large, "is too large for a password file"},
      {empty, "is empty"},
      {missing, "No such file or directory"},
  };
  struct Command {
    std::vector<std::string> args;  // all but the password file
    std::string name;               // as its messages begin
  };
  const Command commands[] = {
      {{"http", "get", "127.0.0.1", "/", "--user", "anna", "--password-file"}, "http"},
      {{"device", "storedjobs", "Office", "--user", "anna", "--password-file"}, "device storedjobs"},
      {{"device", "colorpin", "Office", "--user", "anna", "--password-file"}, "device colorpin"},
  };
  for (const Command& command : commands) {
    const std::string prefix = "tlmhost " + command.name + ": cannot read the password file ";
    for (const Case& c : cases) {
      std::vector<std::string> args = command.args;
      args.push_back(c.file.string());
      TlmhostRun run = Tlmhost(args);
      SCOPED_TRACE(command.name + " " + c.file.string());
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(FirstLine(run.err), prefix + c.file.string() + ": " + c.why);
      EXPECT_EQ(run.err.find(secret), std::string::npos) << "the password is shown";
    }
  }
}

// A file tlmhost replaces is written whole beside it first: a write cut short by a size limit (or
// a full disk) fails the command naming the file, and leaves the earlier file and no temporary.
TEST_F(CliFileCases, AnExportCutShortLeavesTheEarlierFileWhole) {
  const std::string big(40000, 'v');
  ASSERT_EQ(Tlmhost({"reg", "add", "HKCU\\Software\\Big", "/v", "V", "/d", big, "/f"}).exitCode, 0);
  const fs::path dir = root_.Path() / "exports", file = dir / "big.reg";
  fs::create_directory(dir);
  std::ofstream(file) << "earlier";

  TlmhostRun run = Tlmhost({"reg", "export", "HKCU\\Software\\Big", file.string(), "/y"}, 65536);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FirstLine(run.err), "ERROR: Unable to write " + file.string() + ": File too large.");
  EXPECT_EQ(tlm::testing::ReadWholeFile(file), "earlier");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"big.reg"});
  // Without the limit the same export replaces it.
  EXPECT_EQ(Tlmhost({"reg", "export", "HKCU\\Software\\Big", file.string(), "/y"}).exitCode, 0);
  EXPECT_GT(fs::file_size(file), big.size());
}

}  // namespace
