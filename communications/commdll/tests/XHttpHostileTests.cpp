// XHttp and `tlmhost http get` against a server that sends a body without end, one byte a
// second, or more than any device answer: every attempt ends at its bounds, whatever the caller
// passes, and tlmhost holds no more than a block of the body.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <filesystem>
#include <string>

#include "../../../host/tests/TlmhostRun.h"
#include "../../../platform/http/tests/TwoAddressPeers.h"
#include "HostileHttpPeer.h"
#include "TempRoot.h"
#include "XHttp.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

using Clock = std::chrono::steady_clock;
using tlm::platform::HostProfile;
constexpr auto kHttp = XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP;

class XHttpHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(peer_.Port(), 0) << "the Python peer did not start";
    HostProfile::Set("network", "ports", "80:" + std::to_string(peer_.Port()));
  }
  // One of the download bounds under HKLM\SOFTWARE\Talmo\utility\http.
  static void SetBound(char16_t const* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\utility\\http", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&value), sizeof value);
    RegCloseKey(key);
  }
  static long long Milliseconds(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  }

  tlm::testing::TempRoot root_;
  tlm::testing::HostileHttpPeer peer_{root_.Path() / "peer"};
};

TEST_F(XHttpHostile, ABodyPastTheMaximumFailsTheAttempt) {
  constexpr DWORD kMaximum = 1 << 20;
  SetBound(u"MaximumBodySize", kMaximum);
  struct Case {
    char16_t const* path;
    bool ok;
  };
  const Case cases[] = {
      {u"endless", false},                                   // chunked, never ends
      {u"size/1048577", false},                              // one byte past the bound
      {u"size/1048576", true},                               // exactly the bound
      {u"size/5000", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.path));
    XHttp http;
    ByteBuffer buffer;
    buffer.appendLpbyte(reinterpret_cast<unsigned char const*>("<"), 1);
    auto start = Clock::now();
    EXPECT_EQ(http.DownloadHttpContent(u"127.0.0.1", c.path, buffer, true, nullptr, nullptr, kHttp), c.ok);
    EXPECT_LT(Milliseconds(Clock::now() - start), 10000);
    if (!c.ok) EXPECT_EQ(buffer.size(), 1u);  // the failed attempt's bytes are gone
    else EXPECT_LE(buffer.size(), kMaximum + 1u);
  }
}

// The bounds are read by an object's first download, not when it is made, and kept for its life:
// a bound written after the object was made holds for it, a later change only for a new object.
TEST_F(XHttpHostile, BoundsAreReadByTheFirstDownloadAndKept) {
  XHttp http;
  SetBound(u"MaximumBodySize", 1 << 20);
  ByteBuffer buffer;
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"size/1048577", buffer, true, nullptr, nullptr, kHttp));
  EXPECT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"size/1048576", buffer, true, nullptr, nullptr, kHttp));
  SetBound(u"MaximumBodySize", 2 << 20);
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"size/1048577", buffer, true, nullptr, nullptr, kHttp));
  XHttp later;
  ByteBuffer whole;
  EXPECT_TRUE(later.DownloadHttpContent(u"127.0.0.1", u"size/1048577", whole, true, nullptr, nullptr, kHttp));
  EXPECT_EQ(whole.size(), 1048577u);
}

TEST_F(XHttpHostile, EveryAttemptEndsAtItsStallAndDeadlineBounds) {
  SetBound(u"StallTimeout", 1600);
  SetBound(u"DownloadDeadline", 2500);
  struct Case {
    char const* name;
    char16_t const* path;
    DWORD limit;
    long long atLeast, below;  // milliseconds
  };
  const Case cases[] = {
      {"no byte for 1.6 s: the stall bound", u"stall", 0xFFFFFFFF, 1500, 2400},
      {"a byte a second: the deadline", u"slow", 0xFFFFFFFF, 2400, 4500},
      {"a caller's limit only shortens it", u"slow", 1200, 1100, 2400},
      {"a caller's longer limit does not lengthen it", u"slow", 60000, 2400, 4500},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    XHttp http(nullptr, c.limit, nullptr);
    ByteBuffer buffer;
    auto start = Clock::now();
    EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", c.path, buffer, true, nullptr, nullptr, kHttp));
    auto took = Milliseconds(Clock::now() - start);
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.below);
    EXPECT_TRUE(buffer.empty());
  }
}

// tlmhost's peak resident size while it fetches `path`, and its exit code and output.
struct Fetch {
  int exitCode;
  long peakKilobytes;
  std::uintmax_t bytes;
  std::string err;
};
// The resident high-water mark of `pid`'s own image (VmHWM; 0 once it has gone). The rusage of a
// spawned child would carry the test process's own peak across the exec.
long HighWaterKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

Fetch TlmhostGet(std::filesystem::path const& dir, std::string const& path) {
  std::string out = (dir / "body").string(), err = (dir / "err").string();
  pid_t pid = tlm::testing::StartTlmhost({"http", "get", "127.0.0.1", path, "--protocol", "http"}, out, err);
  long peak = 0;
  int status = 0;
  for (;;) {
    peak = std::max(peak, HighWaterKilobytes(pid));
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, peak, std::filesystem::file_size(out),
          tlm::testing::ReadWholeFile(err)};
}

TEST_F(XHttpHostile, TlmhostHttpGetHoldsNoMoreThanABlockOfTheBody) {
  constexpr long kMaximumKilobytes = (XHttp::kDefaultMaximumBodySize >> 10);
  // The process's own size (the sanitizers' runtime takes much of it), fetching one byte.
  Fetch tiny = TlmhostGet(root_.Path(), "size/1");
  ASSERT_EQ(tiny.exitCode, 0) << tiny.err;
  long const base = tiny.peakKilobytes;
  // An endless body fails at the default maximum; what arrived before stays written.
  Fetch endless = TlmhostGet(root_.Path(), "endless");
  EXPECT_EQ(endless.exitCode, 1);
  EXPECT_NE(endless.err.find("the output is incomplete"), std::string::npos) << endless.err;
  EXPECT_LE(endless.bytes, XHttp::kDefaultMaximumBodySize);
  EXPECT_LT(endless.peakKilobytes, 2 * kMaximumKilobytes + base);
  EXPECT_LT(endless.peakKilobytes - base, 32 * 1024) << "more than a few blocks of the body held";
  // A 1 GiB body is refused the same way.
  Fetch huge = TlmhostGet(root_.Path(), "size/1073741824");
  EXPECT_EQ(huge.exitCode, 1);
  EXPECT_LT(huge.peakKilobytes, 2 * kMaximumKilobytes + base);
  EXPECT_LT(huge.peakKilobytes - base, 32 * 1024);
  // 10 MiB arrive whole, without being held whole.
  Fetch ten = TlmhostGet(root_.Path(), "size/10485760");
  EXPECT_EQ(ten.exitCode, 0) << ten.err;
  EXPECT_EQ(ten.bytes, 10485760u);
  EXPECT_LT(ten.peakKilobytes - base, 32 * 1024);
  std::printf("tlmhost peak resident: 1 byte %ld KiB, endless %ld KiB, 1 GiB %ld KiB, 10 MiB %ld KiB\n", base,
              endless.peakKilobytes, huge.peakKilobytes, ten.peakKilobytes);
}

TEST_F(XHttpHostile, TlmhostHttpGetOfAStalledBodyFails) {
  SetBound(u"StallTimeout", 1000);
  auto start = Clock::now();
  Fetch stalled = TlmhostGet(root_.Path(), "stall");
  EXPECT_EQ(stalled.exitCode, 1);
  EXPECT_LT(Milliseconds(Clock::now() - start), 5000);
  EXPECT_NE(stalled.err.find("incomplete"), std::string::npos) << stalled.err;
}

}  // namespace

namespace {

// The download itself, in a child that sees a hosts file of the test: "printer.test" names
// 127.0.0.1, which drops every connection attempt, then 127.0.0.2, which answers.
TEST(XHttpAddresses, ChildDownloadsFromTheSecondAddress) {
  char const* port = std::getenv("TLM_TWO_ADDRESS_PORT");
  if (!port) GTEST_SKIP() << "run by OneDeadAddressDoesNotFailAReachableHost";
  tlm::testing::TempRoot root;
  HostProfile::Set("network", "ports", std::string("80:") + port);
  XHttp http(nullptr, 4000, nullptr);
  ByteBuffer buffer;
  auto const start = Clock::now();
  bool const fetched = http.DownloadHttpContent(u"printer.test", u"/", buffer, true, nullptr, nullptr, kHttp);
  auto const took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  std::string const body(reinterpret_cast<char const*>(buffer.data()), buffer.size());
  EXPECT_TRUE(fetched) << "after " << took << " ms";
  EXPECT_EQ(body, "second address");
  EXPECT_LT(took, 4000);
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

// A caller's time limit leaves time for the name's next address: the first one that never
// answers takes only its share of the limit, so the host is reached within the limit.
TEST(XHttpAddresses, OneDeadAddressDoesNotFailAReachableHost) {
  tlm::testing::TempRoot root;
  tlm::testing::DroppingListener first("127.0.0.1");
  ASSERT_GT(first.Port(), 0);
  tlm::testing::SecondAddressServer second(first.Port());
  if (!second.Listening()) GTEST_SKIP() << "127.0.0.2 cannot be bound here";
  std::filesystem::path const hosts = root.Path() / "hosts";
  std::ofstream(hosts) << "127.0.0.1 printer.test\n127.0.0.2 printer.test\n127.0.0.1 localhost\n";
  int const code = tlm::testing::RunWithHostsFile(hosts, "XHttpAddresses.ChildDownloadsFromTheSecondAddress",
                                                  "TLM_TWO_ADDRESS_PORT", std::to_string(first.Port()));
  ASSERT_NE(code, -1) << "the child did not end";
  if (code == 77) GTEST_SKIP() << "no user namespace here";
  EXPECT_EQ(code, 0);
}

}  // namespace
