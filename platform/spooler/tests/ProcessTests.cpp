// Several processes, one spooler: a second process's printers, data and jobs are seen here; a
// process killed during a series of writes loses none it had committed; a value rewritten by
// another process reads with consistent sizes; another process's page progress is seen.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PipedProcess.h"
#include "SpoolerFixture.h"

using namespace spoolertest;

namespace {

// The peer program, started with an argument vector (a peer that cannot start throws).
class Peer : public tlm::testing::PipedProcess {
 public:
  explicit Peer(std::vector<std::string> args) : PipedProcess("platform_spooler_peer", std::move(args)) {}
};

}  // namespace

TEST_F(SpoolerTest, AnotherProcessesPrintersDataAndJobsAreSeen) {
  Peer peer({"setup"});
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

// Another process's page ends reach the job's record while it spools (not each one, but some
// while the pages keep coming), the whole of them at its document's end; a process killed before
// its end leaves the job spooling, never whole.
TEST_F(SpoolerTest, AnotherProcessesPagesAreSeenWhileItSpoolsAndWholeAtItsEnd) {
  constexpr long kPages = 150;
  for (bool const killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed before its end" : "ended");
    std::filesystem::path const go = root_.Path() / (killed ? "go-killed" : "go-ended");
    Peer peer({"pages", "Office", std::to_string(kPages), go.string()});
    std::string line;
    ASSERT_TRUE(peer.Line(line));
    ASSERT_EQ(line.rfind("paged ", 0), 0u) << line;
    DWORD const id = static_cast<DWORD>(std::atol(line.c_str() + 6));
    std::vector<BYTE> info(4096);
    DWORD needed = 0;
    auto job = [&]() -> JOB_INFO_2W const* {
      if (!GetJobW(printer_, id, 2, info.data(), static_cast<DWORD>(info.size()), &needed)) return nullptr;
      return reinterpret_cast<JOB_INFO_2W const*>(info.data());
    };
    JOB_INFO_2W const* spooling = job();
    ASSERT_NE(spooling, nullptr) << GetLastError();
    EXPECT_NE(spooling->Status & JOB_STATUS_SPOOLING, 0u);
    // The pages took longer than many intervals between two written progresses.
    EXPECT_GE(spooling->TotalPages, 1u);
    EXPECT_LE(spooling->TotalPages, static_cast<DWORD>(kPages));
    EXPECT_EQ(spooling->Size, 4 * spooling->TotalPages);
    if (killed) {
      peer.Kill();
      peer.Wait();
    } else {
      std::FILE* flag = std::fopen(go.c_str(), "w");
      ASSERT_NE(flag, nullptr);
      std::fclose(flag);
      ASSERT_TRUE(peer.Line(line));
      EXPECT_EQ(line, "ended\n");
      int const status = peer.Wait();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    JOB_INFO_2W const* after = job();
    ASSERT_NE(after, nullptr) << GetLastError();
    if (killed) {
      EXPECT_NE(after->Status & JOB_STATUS_SPOOLING, 0u) << "a killed document's job is never whole";
      EXPECT_LE(after->TotalPages, static_cast<DWORD>(kPages));
    } else {
      EXPECT_EQ(after->Status & JOB_STATUS_SPOOLING, 0u);
      EXPECT_EQ(after->TotalPages, static_cast<DWORD>(kPages));
      EXPECT_EQ(after->Size, static_cast<DWORD>(4 * kPages));
    }
    ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));
  }
}
