// Discovery in a network namespace the test makes: a /23 on one end of a veth pair, swept in four
// batches (skipping the addresses ending in 0, probing the one ending in 255 of the lower half),
// and an SNMP broadcast whose responder is reported once beside the sweep. Where no namespace can
// be made the test is skipped.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceDiscovery.h"
#include "NetworkInterfaces.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

constexpr char kChildVariable[] = "TLM_DISCOVERY_NETNS_CHILD";
constexpr int kSkipped = 77;

std::string Text(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<WCHAR const*>(text)); }

bool WriteFile(char const* path, std::string const& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// Enters a new network namespace (with a user namespace when not root) and sets up the dummy /23.
bool EnterNamespace() {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  int flags = CLONE_NEWNET | (uid == 0 ? 0 : CLONE_NEWUSER);
  if (::unshare(flags) != 0) return false;
  if (uid != 0 && (!WriteFile("/proc/self/setgroups", "deny") ||
                   !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                   !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
    return false;
  return std::system("ip link set lo up && ip link add v0 type veth peer name v1 && ip link set v0 up && "
                     "ip addr add 10.77.0.1/23 brd + dev v0 && ip addr add 10.77.0.255/23 dev v0 2>/dev/null") == 0;
}

struct Seen {
  std::mutex lock;
  std::vector<std::string> found;
  bool complete = false;
  static void Receive(DeviceDiscovery::DiscoveryCallbackType type, PrintingDevice* device, void* self) {
    auto* s = static_cast<Seen*>(self);
    std::lock_guard<std::mutex> guard(s->lock);
    if (device) s->found.push_back(Text(device->m_IPAddress) + " " + std::to_string(device->m_DiscoveryType));
    if (type == DeviceDiscovery::DISCOVERY_COMPLETE) s->complete = true;
    DeviceDiscovery::ReleaseObject(device);
  }
};

TEST(DiscoveryNamespace, SweepsTheSlash23AndFindsTheBroadcastResponderOnce) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "runs only in its own process";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!EnterNamespace()) ::_exit(kSkipped);
    ::setenv(kChildVariable, "1", 1);
    ::execl("/proc/self/exe", "commdll_tests", "--gtest_filter=DiscoveryNamespaceChild.*", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped)
    GTEST_SKIP() << "no network namespace with a veth pair can be made here (unshare or ip refused)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the discovery inside the namespace failed (its output is above)";
}

// Runs inside the namespace only.
TEST(DiscoveryNamespaceChild, Run) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the namespace of DiscoveryNamespace";
  tlm::testing::TempRoot root;
  int port = tlm::testing::FreeUdpPort();
  tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  // One agent on every address of the namespace: it answers 10.77.0.1, 10.77.0.255 and the broadcast.
  tlm::testing::Snmpd snmpd(root.Path() / "snmpd", "0.0.0.0", port,
                            "rocommunity tlmsecret\n"
                            "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5\"\n"
                            "override 1.3.6.1.2.1.43.5.1.1.1.1 integer 1\n");
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c tlmsecret"));
  auto networks = NetworkInterfaces::Refresh();
  ASSERT_FALSE(networks.empty());
  EXPECT_EQ(Text(networks[0].Address), "10.77.0.1");
  EXPECT_EQ(Text(networks[0].SubnetMask), "255.255.254.0");

  Seen seen;
  auto start = std::chrono::steady_clock::now();
  {
    DeviceDiscovery discovery;
    discovery.Initialize(&seen, Seen::Receive,
                         {PrintingDevice::DISCOVERY_SNMP_BROADCAST, PrintingDevice::DISCOVERY_NETWORK_SWEEP},
                         ModelsToDiscover(), u"tlmsecret", PrintingDevice::PDL_ANY);
    discovery.DiscoverLocalDevices();
    for (int i = 0; i < 600; ++i) {
      {
        std::lock_guard<std::mutex> guard(seen.lock);
        if (seen.complete) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_TRUE(seen.complete);
  // Four batches of the /23 (509 addresses), each waiting its 1.5 s.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6000));
  std::vector<std::string> addresses;
  for (auto const& f : seen.found) addresses.push_back(f.substr(0, f.find(' ')));
  std::sort(addresses.begin(), addresses.end());
  // 10.77.0.1 answers both the broadcast and the sweep and is reported once; 10.77.0.255 of the
  // lower half is probed by the sweep.
  EXPECT_EQ(addresses, (std::vector<std::string>{"10.77.0.1", "10.77.0.255"}));
}

}  // namespace
