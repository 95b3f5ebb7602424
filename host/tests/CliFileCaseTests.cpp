// tlmhost meeting hostile files where it reads or writes its own: password files that are FIFOs,
// devices, folders or too large; files it writes under a file-size limit; links, FIFOs and
// taken names planted where it keeps its locks and spool files; each run bounded in time and
// memory, so that a run that hangs or grows is a failure and not a stuck test.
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
#include <utility>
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

// The lock files and the journal of the spool folder are opened only as regular files of their
// own name: a link planted there is never followed (its missing target would be made, as the
// superuser too), a FIFO never waited on, a file hard-linked there never truncated; and a
// command that cannot have its lock fails instead of running unlocked.
TEST_F(CliFileCases, ALockOrJournalThatIsNoFileOfItsOwnFailsTheCommandAndIsNotFollowed) {
  ASSERT_EQ(Tlmhost({"printer", "list"}).exitCode, 0);
  const fs::path spool = root_.Path() / "spool", outside = root_.Path() / "outside";
  fs::create_directory(outside);
  enum class Planted { Link, Fifo, HardLink };
  // The spooler's own lock fails the first spooler call of the command, in the system's words.
  const std::string spoolerLockError = ": The system cannot open the device or file specified.";
  const std::string journal = (spool / "tlmhost.journal").string();
  struct Case {
    std::string file;  // in the spool folder
    Planted planted;
    std::string error;  // how the first line of stderr ends; empty: the command runs
  };
  const Case cases[] = {
      {"tlmhost.lock", Planted::Link, ": cannot open " + (spool / "tlmhost.lock").string() + ": is a symbolic link"},
      {"tlmhost.lock", Planted::Fifo, ": cannot open " + (spool / "tlmhost.lock").string() + ": is not a regular file"},
      {"spooler.lock", Planted::Link, spoolerLockError},
      {"spooler.lock", Planted::Fifo, spoolerLockError},
      {"tlmhost.journal", Planted::Fifo, ": cannot read " + journal + ": is not a regular file"},
      {"tlmhost.journal", Planted::HardLink, ""},
  };
  for (const Case& c : cases) {
    const char* kinds[] = {"a link", "a FIFO", "a hard link"};
    SCOPED_TRACE(c.file + " planted as " + kinds[static_cast<int>(c.planted)]);
    const fs::path file = spool / c.file, target = outside / ("target-" + c.file);
    fs::remove(file);
    if (c.planted == Planted::Fifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else if (c.planted == Planted::Link) {
      fs::create_symlink(target, file);
    } else {
      std::ofstream(target) << "keep\n";
      fs::create_hard_link(target, file);
    }
    TlmhostRun run = Tlmhost({"printer", "add", "P"});
    if (c.error.empty()) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(tlm::testing::ReadWholeFile(target), "keep\n");
      ASSERT_EQ(Tlmhost({"printer", "delete", "P"}).exitCode, 0);
      continue;
    }
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string line = FirstLine(run.err);
    EXPECT_EQ(line.rfind("tlmhost printer: cannot ", 0), 0u) << line;
    EXPECT_TRUE(line.size() > c.error.size() && line.compare(line.size() - c.error.size(), c.error.size(), c.error) == 0)
        << line;
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the link's target was made";
    fs::remove(file);
    EXPECT_EQ(Tlmhost({"printer", "list"}).out, "") << "a printer was added";
  }
  // With the planted files gone the locks are made anew and the command runs.
  EXPECT_EQ(Tlmhost({"printer", "add", "P"}).exitCode, 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(spool / "spooler.lock")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(spool / "tlmhost.lock")));
}

// A job's spool file has a predictable name: whatever already holds it (a link planted at the
// next number, a file a killed run left) is never written through nor over; the job takes the
// next free number.
TEST_F(CliFileCases, AJobNeverWritesThroughOrOverWhatHoldsItsSpoolFileName) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Office"}).exitCode, 0);
  const fs::path printers = root_.Path() / "spool" / "PRINTERS", victim = root_.Path() / "victim",
                 document = root_.Path() / "document.prn";
  std::ofstream(victim) << "keep";
  std::ofstream(document) << "job data";
  fs::create_symlink(victim, printers / "00001.SPL");
  fs::create_symlink(root_.Path() / "missing", printers / "00002.SPL");
  std::ofstream(printers / "00003.SPL") << "left";

  TlmhostRun run = Tlmhost({"job", "submit", "Office", document.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "submitted job 4 to Office\n");
  EXPECT_EQ(tlm::testing::ReadWholeFile(victim), "keep");
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.Path() / "missing")));
  EXPECT_EQ(tlm::testing::ReadWholeFile(printers / "00003.SPL"), "left");
  EXPECT_TRUE(fs::is_symlink(printers / "00001.SPL"));
  EXPECT_EQ(tlm::testing::ReadWholeFile(printers / "00004.SPL"), "job data");
}

// A reinstall replaces the files of the earlier install: one cut short (a full disk, here a
// file-size limit) leaves each of them whole, as the earlier install wrote it.
TEST_F(CliFileCases, AReinstallCutShortLeavesTheEarlierInstallsFilesWhole) {
  if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
  ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  std::vector<std::pair<fs::path, std::uintmax_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root_.Path() / "drivers"))
    if (entry.is_regular_file()) files.emplace_back(entry.path(), entry.file_size());
  ASSERT_FALSE(files.empty());

  TlmhostRun run = Tlmhost({"install"}, 65536);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(FirstLine(run.err).find("File too large"), std::string::npos) << run.err;
  for (const auto& [file, size] : files) EXPECT_EQ(fs::file_size(file), size) << file;
  EXPECT_EQ(Tlmhost({"install"}).exitCode, 0);
}

}  // namespace
