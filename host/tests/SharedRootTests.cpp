// A system root shared by two accounts of the machine: the administrator (root) adds the printer,
// another account (nobody, through setpriv) lists it, prints, manages its own jobs and keeps its
// own DEVMODE, as every user of Windows may; the printer, its own DEVMODE and other users' jobs
// stay the administrator's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Talmo Model 31";
constexpr char kOtherUid[] = "65534";

class SharedRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    if (geteuid() != 0) GTEST_SKIP() << "another account is needed: the test runs as root";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed";
    if (!tlm::testing::OtherAccountsCanReach(root_.Path()) ||
        !tlm::testing::OtherAccountsCanReach(tlm::testing::TlmhostProgram()))
      GTEST_SKIP() << "the temporary folder or the build is closed to other accounts";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
    // What a shared root needs open to every account: the folder itself, the machine's registry
    // database, the spool folder and the folder of the named mutexes' lock files.
    fs::permissions(root_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"})
      fs::permissions(root_.Path() / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    for (const char* folder : {"spool/PRINTERS", "locks"})
      fs::permissions(root_.Path() / folder, fs::perms::all | fs::perms::sticky_bit);
    home_ = root_.Path() / "other-home";
    fs::create_directories(home_);
    ASSERT_EQ(chown(home_.c_str(), 65534, 65534), 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(root_.Path(), std::move(args)); }
  // tlmhost as the other account, with a home of its own on the same root.
  TlmhostRun AsOther(std::vector<std::string> args) {
    std::vector<std::string> command = {"/usr/bin/setpriv", std::string("--reuid=") + kOtherUid,
                                        std::string("--regid=") + kOtherUid, "--clear-groups", "/usr/bin/env",
                                        "HOME=" + home_.string(), "XDG_DATA_HOME=" + (home_ / ".local/share").string(),
                                        "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                        "XDG_CACHE_HOME=" + (home_ / ".cache").string(),
                                        "TLM_ROOT=" + root_.Path().string(), tlm::testing::TlmhostProgram()};
    command.insert(command.end(), args.begin(), args.end());
    fs::path const out = home_ / "run.out", err = home_ / "run.err";
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int const spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "", "cannot start setpriv"};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, tlm::testing::ReadWholeFile(out),
            tlm::testing::ReadWholeFile(err)};
  }
  tlm::testing::TempRoot root_;
  fs::path home_;
};

TEST_F(SharedRoot, AnotherAccountPrintsAndManagesItsOwnJobsOnly) {
  fs::path const document = home_ / "doc.txt";
  std::ofstream(document) << "a page\n";
  ASSERT_EQ(chown(document.c_str(), 65534, 65534), 0);
  ASSERT_EQ(Tlmhost({"job", "submit", kPrinter, document.string()}).exitCode, 0);  // job 1, root's

  TlmhostRun run = AsOther({"printer", "list"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(kPrinter), std::string::npos) << run.out;
  run = AsOther({"job", "submit", kPrinter, document.string()});  // job 2, nobody's
  EXPECT_EQ(run.exitCode, 0) << run.err;
  run = AsOther({"job", "print", kPrinter});  // job 3, through the driver
  EXPECT_EQ(run.exitCode, 0) << run.err;
  run = AsOther({"job", "list", kPrinter});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\tnobody\t"), std::string::npos) << run.out;

  // Another user's job is not this account's to cancel; its own is.
  run = AsOther({"job", "cancel", kPrinter, "1"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("Access is denied"), std::string::npos) << run.err;
  run = AsOther({"job", "cancel", kPrinter, "2"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string const jobs = Tlmhost({"job", "list", kPrinter}).out;
  EXPECT_EQ(jobs.rfind("1\t", 0), 0u) << jobs;
  EXPECT_EQ(jobs.find("\n2\t"), std::string::npos) << jobs;

  // Printers and drivers are the administrator's.
  EXPECT_NE(AsOther({"printer", "add", "Mine", "--model", kPrinter}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"printer", "list"}).out.find("Mine"), std::string::npos);
}

TEST_F(SharedRoot, AnotherAccountKeepsItsOwnDevmodeNotThePrinters) {
  TlmhostRun run = AsOther({"devmode", "settings", kPrinter, "tlmd-ms-copies=3"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(AsOther({"devmode", "settings", kPrinter, "tlmd-ms-copies=4", "--default"}).exitCode, 0);
  std::string const own = AsOther({"devmode", "settings", kPrinter}).out;
  EXPECT_NE(own.find("tlmd-ms-copies\tAVTE_INTEGER\tspecified\t3\t"), std::string::npos) << own;
  std::string const admins = Tlmhost({"devmode", "settings", kPrinter}).out;
  EXPECT_NE(admins.find("tlmd-ms-copies\tAVTE_INTEGER\tspecified\t1\t"), std::string::npos) << admins;
}

// A user's own install of the printer keeps that user's defaults in that user's hive; the
// printer's data and the administrator's hive keep none of it.
TEST_F(SharedRoot, AnotherAccountsInstallKeepsItsOwnDefaults) {
  std::string const key = std::string("HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\") + kPrinter;
  Tlmhost({"reg", "delete", key, "/v", "UserDefaults", "/f"});
  std::string const data = Tlmhost({"printer", "data", "list", kPrinter}).out;
  TlmhostRun run = AsOther({"printer", "event", "user-install", kPrinter, "--no-ui"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Tlmhost({"printer", "data", "list", kPrinter}).out, data) << "the printer's data is the administrator's";
  run = AsOther({"reg", "query", key, "/v", "UserDefaults"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("UserDefaults    REG_BINARY"), std::string::npos) << run.out;
  EXPECT_NE(Tlmhost({"reg", "query", key, "/v", "UserDefaults"}).exitCode, 0);
}

}  // namespace
