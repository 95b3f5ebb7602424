// Discovery in network namespaces the test makes: a /23 on one end of a veth pair, swept in four
// batches (skipping the addresses ending in 0, probing the one ending in 255 of the lower half),
// and an SNMP broadcast whose responder is reported once beside the sweep. Where no namespace can
// be made the test is skipped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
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
    ::execl("/proc/self/exe", "commdll_tests", "--gtest_filter=DiscoveryNamespaceChild.Run", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped)
    GTEST_SKIP() << "no network namespace with a veth pair can be made here (unshare or ip refused)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the discovery inside the namespace failed (its output is above)";
}

// Runs `filter` of this program inside a namespace of its own; false (with the skip) when none can be made.
int RunInNamespace(char const* filter) {
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (!EnterNamespace()) ::_exit(kSkipped);
    ::setenv(kChildVariable, "1", 1);
    std::string option = std::string("--gtest_filter=") + filter;
    ::execl("/proc/self/exe", "commdll_tests", option.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DiscoveryNamespace, ADeviceLookingForComputersIsAnsweredOnPort1204) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "runs only in its own process";
  int result = RunInNamespace("DiscoveryNamespaceChild.WalkupReply");
  if (result == kSkipped) GTEST_SKIP() << "no network namespace with a veth pair can be made here";
  EXPECT_EQ(result, 0) << "the walk-up exchange inside the namespaces failed (its output is above)";
}

// The device side of the walk-up exchange, in a second namespace behind the veth pair: its agent
// on 10.77.0.2, a type 0 datagram to the computer, and the reply awaited on the walk-up port.
int WalkupDevice(int readyFd, int goFd, std::filesystem::path const& folder, int snmpPort, int walkupPort) {
  if (::unshare(CLONE_NEWNET) != 0) return 10;
  char byte = 1;
  if (::write(readyFd, &byte, 1) != 1 || ::read(goFd, &byte, 1) != 1) return 11;
  if (std::system("ip link set lo up && ip addr add 10.77.0.2/23 dev v1 && ip link set v1 up") != 0) return 12;
  tlm::testing::Snmpd snmpd(folder, "10.77.0.2", snmpPort,
                            "rocommunity tlmsecret\n"
                            "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5\"\n"
                            "override 1.3.6.1.2.1.43.5.1.1.1.1 integer 1\n");
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_port = htons(static_cast<uint16_t>(walkupPort));
  inet_pton(AF_INET, "10.77.0.2", &self.sin_addr);
  for (int i = 0; i < 100 && ::bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sockaddr_in computer = self;
  inet_pton(AF_INET, "10.77.0.1", &computer.sin_addr);
  std::string hello("talmo\x01<type>0</type>", 20);
  for (int attempt = 0; attempt < 20; ++attempt) {
    ::sendto(s, hello.data(), hello.size(), 0, reinterpret_cast<sockaddr*>(&computer), sizeof computer);
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 500) != 1) continue;
    char reply[1500];
    sockaddr_in from{};
    socklen_t n = sizeof from;
    ssize_t got = ::recvfrom(s, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &n);
    std::string text(reply, got > 0 ? static_cast<std::size_t>(got) : 0);
    std::string head("talmo\x01\x03" "3<type>1</type><user>");
    bool ok = text.compare(0, head.size(), head) == 0 && text.size() > head.size() + 7 &&
              text.compare(text.size() - 8, 8, std::string("</user>", 7) + std::string(1, '\0')) == 0 &&
              from.sin_addr.s_addr == computer.sin_addr.s_addr;
    ::close(s);
    return ok ? 0 : 13;
  }
  ::close(s);
  return 14;
}

TEST(DiscoveryNamespaceChild, WalkupReply) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the namespace of DiscoveryNamespace";
  tlm::testing::TempRoot root;
  int snmpPort = tlm::testing::FreeUdpPort();
  int walkupPort = tlm::testing::FreeUdpPort();
  tlm::platform::HostProfile::Set("network", "ports",
                                  "161:" + std::to_string(snmpPort) + ", 1204:" + std::to_string(walkupPort));
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t device = ::fork();
  ASSERT_GE(device, 0);
  if (device == 0) ::_exit(WalkupDevice(ready[1], go[0], root.Path() / "device", snmpPort, walkupPort));
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(std::system(("ip link set v1 netns " + std::to_string(device)).c_str()), 0);
  DeviceDiscovery discovery;
  discovery.Initialize(nullptr, nullptr, {}, ModelsToDiscover(), u"tlmsecret", PrintingDevice::PDL_ANY);
  discovery.StartListeningForWalkup();
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(device, &status, 0);
  discovery.StopListeningForWalkup();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10-12 setup, 13 a wrong reply, 14 no reply";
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
