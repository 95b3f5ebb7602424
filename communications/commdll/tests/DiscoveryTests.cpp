// Device discovery against Debian's snmpd on loopback addresses (through the host profile's port
// map): the sweep in batches, the walk-up listener, the TCP/IP-port search, ShutDown; and the
// walk-up datagram reader.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceDiscovery.h"
#include "SnmpAnswer.h"
#include "SnmpdPeer.h"
#include "TCPMonPort.h"
#include "TempRoot.h"
#include "WalkupDatagram.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::Snmpd;
using tlm::testing::UdpPeer;

std::string Text(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<WCHAR const*>(text)); }

// A printer whose processor row names its /24 network mask.
std::string Printer(char const* name) {
  return std::string("rocommunity tlmsecret\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\nsysname ") + name +
         "\noverride 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5, firmware 2\"\n"
         "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n"
         "override 1.3.6.1.2.1.25.3.2.1.2.2 object_id 1.3.6.1.2.1.25.3.1.3\n"
         "override 1.3.6.1.4.1.51234.8.64.4.2.1.7.2.22440000 octet_str \"255.255.255.0\"\n"
         "override 1.3.6.1.2.1.43.15.1.1.2.1.1 integer 47\n";
}

/// What the callback was told, in order.
struct Notifications {
  std::mutex lock;
  std::vector<std::pair<DeviceDiscovery::DiscoveryCallbackType, std::string>> seen;

  static void Receive(DeviceDiscovery::DiscoveryCallbackType type, PrintingDevice* device, void* self) {
    auto* n = static_cast<Notifications*>(self);
    std::lock_guard<std::mutex> guard(n->lock);
    n->seen.emplace_back(type, device ? Text(device->m_IPAddress) : std::string());
    DeviceDiscovery::ReleaseObject(device);
  }
  bool WaitFor(std::size_t count, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (seen.size() >= count) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::vector<std::pair<DeviceDiscovery::DiscoveryCallbackType, std::string>> Seen() {
    std::lock_guard<std::mutex> guard(lock);
    return seen;
  }
};

class DiscoverySnmpd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
    port_ = tlm::testing::StartOnFreeUdpPort(0, [&](int port, std::string const& n) {
      port_ = port;
      MapWalkupPort();
      // One printer in each batch of the /24: .1 in the first 128 addresses, .200 in the second.
      first_ = std::make_unique<Snmpd>(root_.Path() / ("a" + n), "127.0.0.1", port, Printer("first"));
      second_ = std::make_unique<Snmpd>(root_.Path() / ("b" + n), "127.0.0.200", port, Printer("second"));
      return first_->WaitReady("-v1 -c tlmsecret") && second_->WaitReady("-v1 -c tlmsecret");
    });
    ASSERT_NE(port_, 0) << "snmpd did not start on 127.0.0.1 and 127.0.0.200 in five attempts";
  }
  // The walk-up listener's port, free just now and not the devices' port: a listener that cannot
  // bind ends at once, and its search then no longer holds the sweep's completion back.
  void MapWalkupPort() {
    do {
      walkupPort_ = tlm::testing::FreeUdpPort();
    } while (walkupPort_ == port_);
    tlm::platform::HostProfile::Set("network", "ports",
                                    "161:" + std::to_string(port_) + ", 1204:" + std::to_string(walkupPort_));
  }
  void Init(DeviceDiscovery& discovery, std::vector<PrintingDevice::DiscoveryTypes> types,
            PrintingDevice::PDLs pdl = PrintingDevice::PDL_PCLXL) {
    discovery.Initialize(&notes_, Notifications::Receive, std::move(types), ModelsToDiscover(), u"tlmsecret", pdl);
  }
  tlm::testing::TempRoot root_;
  int port_ = 0, walkupPort_ = 0;
  std::unique_ptr<Snmpd> first_, second_;
  Notifications notes_;
};

TEST_F(DiscoverySnmpd, SweepReportsEachPrinterOnceThenCompletes) {
  {
    DeviceDiscovery discovery;
    // The sweep type twice: two sweeps of the same network, every device still reported once.
    Init(discovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP, PrintingDevice::DISCOVERY_NETWORK_SWEEP});
    auto start = std::chrono::steady_clock::now();
    discovery.ExtendSearchToNetwork(u"255.255.255.0", u"127.0.0.1");
    ASSERT_TRUE(notes_.WaitFor(3, 30));
    // Two batches, each waiting its 1.5 s for answers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  auto seen = notes_.Seen();
  ASSERT_EQ(seen.size(), 3u);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(seen[i].first, DeviceDiscovery::DEVICE_FOUND);
    found.push_back(seen[i].second);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"127.0.0.1", "127.0.0.200"}));
  EXPECT_EQ(seen[2].first, DeviceDiscovery::DISCOVERY_COMPLETE);
}

TEST_F(DiscoverySnmpd, AWrongLanguageDropsTheDevice) {
  {
    DeviceDiscovery discovery;
    Init(discovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, PrintingDevice::PDL_POSTSCRIPT);
    discovery.ExtendSearchToNetwork(u"255.255.255.0", u"127.0.0.1");
    ASSERT_TRUE(notes_.WaitFor(1, 30));
  }
  auto seen = notes_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, DeviceDiscovery::DISCOVERY_COMPLETE);
}

TEST_F(DiscoverySnmpd, ShutDownSilencesEverything) {
  {
    DeviceDiscovery discovery;
    Init(discovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP});
    discovery.ExtendSearchToNetwork(u"255.255.255.0", u"127.0.0.1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    discovery.ShutDown();
  }
  EXPECT_TRUE(notes_.Seen().empty());
}

TEST_F(DiscoverySnmpd, SearchBehindTcpIpPortsSweepsTheirNetworks) {
  {
    DeviceDiscovery discovery;
    Init(discovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP});
    EXPECT_FALSE(discovery.ExtendSearchAutomatically());  // no TCP/IP port yet
  }
  EXPECT_TRUE(notes_.Seen().empty());
  TCPMonPort port;
  ASSERT_TRUE(port.AddTCPPort(u"127.0.0.200", TCPMonPort::PortTypeRaw));
  {
    DeviceDiscovery discovery;
    Init(discovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP});
    ASSERT_TRUE(discovery.ExtendSearchAutomatically());
    ASSERT_TRUE(notes_.WaitFor(3, 30));
  }
  EXPECT_EQ(notes_.Seen().back().first, DeviceDiscovery::DISCOVERY_COMPLETE);
}

TEST_F(DiscoverySnmpd, WalkupRequestsAreReportedAndOtherDatagramsIgnored) {
  DeviceDiscovery discovery;
  Init(discovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP});
  MapWalkupPort();  // picked again right before the bind, so no other test's socket takes it meanwhile
  discovery.StartListeningForWalkup();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  UdpPeer device;
  auto send = [&](std::string const& text) {
    device.SendTo(std::vector<unsigned char>(text.begin(), text.end()), walkupPort_);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  send(std::string("talmo\x01<ty", 9));                         // 9 bytes: too short
  send("other\x01<type>2</type>");                              // another prefix
  send(std::string("talmo\x01<type>7</type>", 20));             // an unknown type
  // While the listener runs, a finished sweep reports its device but no completion.
  discovery.ExtendSearchToNetwork(u"255.255.255.252", u"127.0.0.1");
  ASSERT_TRUE(notes_.WaitFor(1, 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  send(std::string("talmo\x01<type>2</type>", 20));
  ASSERT_TRUE(notes_.WaitFor(2, 20));
  auto seen = notes_.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(DeviceDiscovery::DEVICE_FOUND, std::string("127.0.0.1")));
  EXPECT_EQ(seen[1], std::make_pair(DeviceDiscovery::WALKUP_REQUEST, std::string("127.0.0.1")));
}

// A UDP socket on `address`:`port` (0: any port), non-blocking reads through poll.
class BoundSocket {
 public:
  BoundSocket(char const* address, int port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~BoundSocket() { ::close(fd_); }
  BoundSocket(BoundSocket const&) = delete;
  BoundSocket& operator=(BoundSocket const&) = delete;
  bool Ok() const { return ok_; }
  std::vector<unsigned char> Receive(int ms, sockaddr_in* from) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return {};
    std::vector<unsigned char> data(2048);
    socklen_t n = sizeof *from;
    ssize_t got = ::recvfrom(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(from), &n);
    data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return data;
  }
  void SendTo(std::vector<unsigned char> const& data, sockaddr_in const& to) {
    ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr const*>(&to), sizeof to);
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

// A device at 127.0.0.201 that is the printer at 127.0.0.200 (requests relayed to it) but sends
// its answer to the sweep's request from another port than the one asked: the sweep must not
// take it, so the device is never found (every other answer comes from the right port).
TEST_F(DiscoverySnmpd, ASweepAnswerFromAnotherPortIsNotTaken) {
  BoundSocket device("127.0.0.201", port_), otherPort("127.0.0.201", 0), backend("127.0.0.1", 0);
  ASSERT_TRUE(device.Ok() && otherPort.Ok() && backend.Ok());
  // The sweep's request id is the address as the socket address holds it, read little-endian.
  constexpr std::uint32_t kSweepId = 0xC900007Fu;  // 127.0.0.201
  std::atomic<bool> stop{false};
  std::atomic<int> sweepAnswers{0};
  std::thread relay([&] {
    sockaddr_in printer{};
    printer.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.200", &printer.sin_addr);
    printer.sin_port = htons(static_cast<uint16_t>(port_));
    while (!stop) {
      sockaddr_in asker{}, from{};
      auto request = device.Receive(50, &asker);
      if (request.empty()) continue;
      backend.SendTo(request, printer);
      auto answer = backend.Receive(1000, &from);
      if (answer.empty()) continue;
      bool sweep = static_cast<std::uint32_t>(tlm::testing::ReadRequest(request).id) == kSweepId;
      if (sweep) ++sweepAnswers;
      (sweep ? otherPort : device).SendTo(answer, asker);
    }
  });
  {
    DeviceDiscovery discovery;
    Init(discovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP});
    discovery.ExtendSearchToNetwork(u"255.255.255.252", u"127.0.0.201");
    EXPECT_TRUE(notes_.WaitFor(1, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  stop = true;
  relay.join();
  EXPECT_GE(sweepAnswers, 1);
  auto seen = notes_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, DeviceDiscovery::DISCOVERY_COMPLETE);
}

TEST(Walkup, DatagramReaderAndReply) {
  struct Case {
    std::string bytes;
    bool read;
    int type;
  };
  const Case cases[] = {
      {std::string("talmo\x01<type>0</type>", 20), true, 0},
      {std::string("talmo\x01<type> 2</type>", 21), true, 2},
      {std::string("talmo\x01<type></type>xx", 21), true, -1},   // empty: -1
      {std::string("talmo\x01<user>x</user>", 20), true, -1},    // no type
      {std::string("talmo\x01<type>x</type>", 20), true, 0},     // no digits read as 0
      {std::string("talmo\x01<type>2", 13), true, -1},           // unclosed
      {std::string("talmo\x01<ty", 9), false, -1},               // 9 bytes
      {std::string("Talmo\x01<type>2</type>", 20), false, -1},   // prefix is exact
      {std::string("talmo\x02<type>2</type>", 20), false, -1},
      {std::string("talmo\x01\0<type>2</type>", 21), true, -1},  // text ends at a zero byte
      {std::string("talmo\x01<type>2</type>") + std::string(1460, ' '), false, -1},  // over 1472
  };
  for (auto const& c : cases) {
    int type = 99;
    EXPECT_EQ(walkup::ReadDatagram(reinterpret_cast<unsigned char const*>(c.bytes.data()), c.bytes.size(), type),
              c.read)
        << c.bytes;
    if (c.read) {
      EXPECT_EQ(type, c.type) << c.bytes;
    }
  }
  std::vector<char> reply = walkup::Reply(u"ann");
  EXPECT_EQ(std::string(reply.data(), reply.size()),
            std::string("talmo\x01\x03" "3<type>1</type><user>ann</user>") + std::string(1, '\0'));
}

}  // namespace
