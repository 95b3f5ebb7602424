// Several processes, one spooler: a second process's printers, data and jobs are seen here; a
// process killed during a series of writes loses none it had committed; a value rewritten by
// another process reads with consistent sizes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>

#include "SpoolerFixture.h"

extern char** environ;

using namespace spoolertest;

namespace {

// The peer program, started with an argument vector; its output comes through a pipe.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    const char* bin = std::getenv("TLM_BIN_DIR");
    std::string program = std::string(bin ? bin : TLM_BINARY_DIR "/bin") + "/platform_spooler_peer";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (out_) fclose(out_);
  }
  bool Started() const { return pid_ > 0 && out_; }
  /// The next line of output; false at its end.
  bool Line(std::string& line) {
    char text[256];
    if (!out_ || !fgets(text, sizeof text, out_)) return false;
    line = text;
    return true;
  }
  void Kill() { kill(pid_, SIGKILL); }
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

}  // namespace

TEST_F(SpoolerTest, AnotherProcessesPrintersDataAndJobsAreSeen) {
  Peer peer({"setup"});
  ASSERT_TRUE(peer.Started());
  std::string line;
  ASSERT_TRUE(peer.Line(line));
  EXPECT_EQ(line, "ready\n");
  int status = peer.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  HANDLE shared = Open(u"Shared", PRINTER_ACCESS_USE);
  ASSERT_NE(shared, nullptr);
  WCHAR text[16] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataExW(shared, u"PrinterDriverData", u"fromPeer", &type, reinterpret_cast<BYTE*>(text),
                              sizeof text, &needed),
            0u);
  EXPECT_EQ(std::u16string(text), u"hello");
  DWORD returned = 0;
  std::vector<BYTE> jobs(2048);
  ASSERT_TRUE(EnumJobsW(shared, 0, 10, 1, jobs.data(), 2048, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(jobs.data())->pDocument), u"peer doc");
  ClosePrinter(shared);
}

TEST_F(SpoolerTest, KilledWriterLosesNoCommittedValue) {
  Peer peer({"series", "Office", "100000"});
  ASSERT_TRUE(peer.Started());
  std::set<long> committed;
  std::string line;
  while (committed.size() < 60 && peer.Line(line)) committed.insert(std::atol(line.c_str() + 10));
  peer.Kill();
  while (peer.Line(line)) committed.insert(std::atol(line.c_str() + 10));
  peer.Wait();
  ASSERT_GE(committed.size(), 60u);
  for (long i : committed) {
    std::u16string value = u"v";
    for (char c : std::to_string(i)) value.push_back(static_cast<char16_t>(c));
    DWORD data = 0, type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataExW(printer_, u"Series", value.c_str(), &type, reinterpret_cast<BYTE*>(&data), 4, &needed),
              0u)
        << i;
    EXPECT_EQ(data, static_cast<DWORD>(i));
  }
  // The spooler still works after the kill.
  DWORD one = 1;
  EXPECT_EQ(SetPrinterDataExW(printer_, u"Series", u"after", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), 0u);
}

TEST_F(SpoolerTest, ValueRewrittenByAnotherProcessReadsWhole) {
  BYTE seed = 1;
  ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData", u"grow", REG_BINARY, &seed, 1), 0u);
  Peer peer({"grow", "Office", "400"});
  ASSERT_TRUE(peer.Started());
  int whole = 0, moreData = 0;
  for (int i = 0; i < 300; ++i) {
    DWORD type = 0, needed = 0;
    DWORD status = GetPrinterDataExW(printer_, u"PrinterDriverData", u"grow", &type, nullptr, 0, &needed);
    ASSERT_EQ(status, static_cast<DWORD>(ERROR_MORE_DATA));
    std::vector<BYTE> data(needed);
    DWORD got = 0;
    status = GetPrinterDataExW(printer_, u"PrinterDriverData", u"grow", &type, data.data(), needed, &got);
    if (status == ERROR_MORE_DATA) {
      EXPECT_GT(got, needed);  // the value grew; the answer names its new size
      ++moreData;
      continue;
    }
    ASSERT_EQ(status, 0u);
    ASSERT_LE(got, needed);
    data.resize(got);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [&](BYTE b) { return b == data[0]; }));  // one write, whole
    ++whole;
  }
  EXPECT_GT(whole, 0);
  peer.Wait();
}
