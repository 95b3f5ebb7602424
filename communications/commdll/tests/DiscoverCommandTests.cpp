// `tlmhost discover --sweep`: a network too large for the search's time limit is refused at once,
// naming the largest that can be swept; a sweep waits on its whole batch at once, so its
// processor time is a small part of its wall time.
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "../../../host/tests/TlmhostRun.h"
#include "LoopbackPort.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sweep {
  int exitCode;
  double cpuSeconds, wallSeconds;
  std::string out, err;
};

Sweep RunSweep(std::filesystem::path const& dir, std::string const& network) {
  std::string out = (dir / "out").string(), err = (dir / "err").string();
  auto start = Clock::now();
  pid_t pid = tlm::testing::StartTlmhost({"discover", "--sweep", network, "--community", "tlmsecret"}, out, err);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds(usage.ru_utime) + seconds(usage.ru_stime),
          std::chrono::duration<double>(Clock::now() - start).count(), tlm::testing::ReadWholeFile(out),
          tlm::testing::ReadWholeFile(err)};
}

class DiscoverCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 161 goes to a loopback port nobody listens on: no address answers.
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(tlm::testing::FreeUdpPort()));
  }
  tlm::testing::TempRoot root_;
};

TEST_F(DiscoverCommand, ANetworkTooLargeForTheLimitIsRefusedNamingTheLargest) {
  for (char const* network : {"127.0.0.0/8", "10.77.0.0/16", "10.77.0.0/18"}) {
    SCOPED_TRACE(network);
    Sweep sweep = RunSweep(root_.Path(), network);
    EXPECT_EQ(sweep.exitCode, 1);
    EXPECT_EQ(sweep.out, "");
    EXPECT_NE(sweep.err.find("the largest network that can be swept is a /19 (8190 addresses)"), std::string::npos)
        << sweep.err;
    EXPECT_LT(sweep.wallSeconds, 10.0);
    std::printf("sweep of %s: refused after %.2f s, %.2f s of processor time\n", network, sweep.wallSeconds,
                sweep.cpuSeconds);
  }
}

TEST_F(DiscoverCommand, ASweepWaitsOnItsBatchWithoutPolling) {
  // Two batches of a /24, each waiting its 1.5 s for answers that never come.
  Sweep sweep = RunSweep(root_.Path(), "127.0.0.0/24");
  EXPECT_EQ(sweep.exitCode, 0) << sweep.err;
  EXPECT_GE(sweep.wallSeconds, 3.0);
  EXPECT_LT(sweep.cpuSeconds, 1.0) << "processor time of a sweep that only waits";
  std::printf("sweep of a /24: %.2f s, %.2f s of processor time\n", sweep.wallSeconds, sweep.cpuSeconds);
}

}  // namespace
