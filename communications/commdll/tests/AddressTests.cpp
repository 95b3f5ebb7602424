// CIPAddress against the system's resolver (getent), the address helpers as tables, the echo on
// loopback and inside a network namespace without a network, and the adapter list.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "CIPAddress.h"
#include "NetworkInterfaces.h"
#include "tlmwin/SystemRoot.h"
#include "SnmpdPeer.h"
#include "tlmwin/unicode.h"

namespace {

std::string ShellOut(std::string const& command) { return tlm::testing::Run(command); }

std::string Text(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
CXString Wide(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

std::string FirstAddress(std::string const& database, std::string const& name) {
  std::string line = ShellOut("getent " + database + " " + name + " | head -1");
  return line.substr(0, line.find(' '));
}

TEST(IPAddress, ResolvesAsGetentDoes) {
  for (std::string name : {"localhost", "::1", "127.0.0.1"}) {
    CIPAddress address(Wide(name), false);
    ASSERT_NE(address.GetSockAddr(), nullptr) << name;
    EXPECT_EQ(Text(address.GetAddrStr(nullptr, 2)), FirstAddress("ahosts", name)) << name;
    CIPAddress v4(Wide(name), true);
    if (name != "::1") {
      EXPECT_EQ(Text(v4.GetAddrStr(nullptr, 2)), FirstAddress("ahostsv4", name)) << name;
    }
  }
  CIPAddress v4(u"127.0.0.1", false);
  EXPECT_EQ(v4.GetIPVer(), CIPAddress::IP_V4);
  EXPECT_EQ(v4.GetSizeOfSockAddr(), 16);
  EXPECT_EQ(CIPAddress(u"", true).GetAddrStr(nullptr, 2), CXString(u"0.0.0.0"));
  CIPAddress any(u"", false);
  EXPECT_EQ(Text(any.GetAddrStr(nullptr, 2)), CIPAddress::IP_VER == CIPAddress::IP_V6 ? "::" : "0.0.0.0");
  EXPECT_EQ(CIPAddress(u"no-such-host.invalid", false).GetSockAddr(), nullptr);
  CIPAddress ported(u"127.0.0.1", false);
  ported.SetPortW(161);
  EXPECT_EQ(ported.GetPort(), 161);
}

TEST(IPAddress, BroadcastAndSweepRange) {
  struct Case {
    char16_t const* address;
    char16_t const* mask;
    char16_t const* broadcast;
  } broadcasts[] = {{u"10.1.2.3", u"255.255.0.0", u"10.1.255.255"},
                    {u"192.168.10.77", u"255.255.255.0", u"192.168.10.255"},
                    {u"fe80::1", u"", u"ff02::1"},
                    {u"", u"255.0.0.0", u""},
                    {u"10.1.2.3", u"", u""}};
  for (auto const& c : broadcasts)
    EXPECT_EQ(Text(CIPAddress::CreateBroadcastOrMulticast(c.address, c.mask)), Text(c.broadcast)) << Text(c.address);

  struct Range {
    char16_t const* address;
    char16_t const* mask;
    bool ok;
    char16_t const* first;
    char16_t const* last;
  } ranges[] = {{u"192.168.10.77", u"255.255.255.0", true, u"192.168.10.1", u"192.168.10.254"},
                {u"192.168.10.77", u"255.255.0.0", true, u"192.168.0.1", u"192.168.255.254"},
                {u"fe80::1", u"255.255.255.0", false, u"", u""},
                {u"", u"255.255.255.0", false, u"", u""}};
  for (auto const& c : ranges) {
    ULONG first = 0, last = 0;
    EXPECT_EQ(CIPAddress::GetBroadcastSweepRange(c.address, c.mask, first, last), c.ok) << Text(c.address);
    if (!c.ok) continue;
    EXPECT_EQ(first, CIPAddress::GetLong(c.first));
    EXPECT_EQ(last, CIPAddress::GetLong(c.last));
  }
}

TEST(IPAddress, ValidateIPFormat) {
  struct Case {
    char16_t const* text;
    CIPAddress::IP_VERSION version;
    bool zeroLast;
    bool valid;
  } cases[] = {
      {u"10.0.0.1", CIPAddress::IP_V4, false, true},   {u"0.1.2.3", CIPAddress::IP_V4, false, false},
      {u"10.0.0.0", CIPAddress::IP_V4, false, false},  {u"10.0.0.0", CIPAddress::IP_V4, true, true},
      {u"10.0.0", CIPAddress::IP_V4, false, false},    {u"10..0.1", CIPAddress::IP_V4, false, false},
      {u"10.0.0.256", CIPAddress::IP_V4, false, false}, {u"", CIPAddress::IP_V4, false, false},
      // Any other version takes whatever resolves: names and IPv6 addresses.
      {u"localhost", CIPAddress::IP_NOT_DETERMINED, false, true},
      {u"::1", CIPAddress::IP_NOT_DETERMINED, false, true},
      {u"no-such-host.invalid", CIPAddress::IP_NOT_DETERMINED, false, false},
  };
  for (auto const& c : cases)
    EXPECT_EQ(CIPAddress::ValidateIPFormat(c.text, c.version, c.zeroLast), c.valid) << Text(c.text);
}

TEST(IPAddress, WrapIPv6URLIfNeeded) {
  struct Case {
    char16_t const* url;
    bool wrapped;
    char16_t const* result;
  } cases[] = {{u"http://fe80::1/status", true, u"http://[fe80::1]/status"},
               {u"https://2001:db8::5/a/b", true, u"https://[2001:db8::5]/a/b"},
               {u"fe80::1%1", true, u"[fe80::1%251]"},
               {u"http://192.168.1.5/status", false, u"http://192.168.1.5/status"},
               {u"http://[fe80::1]/status", false, u"http://[fe80::1]/status"},
               {u"", false, u""}};
  for (auto const& c : cases) {
    CXString url = c.url;
    EXPECT_EQ(CIPAddress::WrapIPv6URLIfNeeded(&url), c.wrapped) << Text(c.url);
    EXPECT_EQ(Text(url), Text(c.result));
  }
}

TEST(IPAddress, PingAnswersOnLoopback) {
  EXPECT_TRUE(CIPAddress(u"127.0.0.1", false).Ping(1000, 1));
  CIPAddress v6(u"::1", false);
  if (ShellOut("ip -6 addr show dev lo | grep -c inet6") != "0") {
    EXPECT_TRUE(v6.Ping(1000, 1));
  }
  EXPECT_FALSE(CIPAddress(u"127.0.0.1", false).Ping(1000, 0));
}

// Inside a network namespace of its own (no network, loopback down) nothing answers, and the
// echo gives up within its time-out.
TEST(IPAddress, PingFailsInTimeWithoutANetwork) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
    auto start = std::chrono::steady_clock::now();
    bool v4 = CIPAddress(u"127.0.0.1", false).Ping(500, 2);
    bool v6 = CIPAddress(u"::1", false).Ping(500, 1);
    bool inTime = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500);
    ::_exit(!v4 && !v6 && inTime ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot create a network namespace here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The adapters with IPv4, as `ip` lists them (the loopback adapter aside, as on Windows).
TEST(NetworkInterfacesTest, ListsTheAdaptersIPv4Networks) {
  std::string expected = ShellOut(
      "ip -o -4 addr show up | awk '$2 != \"lo\" {print $4}' | awk -F/ '!seen[$0]++ {print $1}' | sort -u");
  std::string listed;
  std::vector<std::string> lines;
  for (auto const& network : NetworkInterfaces::Refresh()) lines.push_back(Text(network.Address));
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (auto const& line : lines) listed += (listed.empty() ? "" : "\n") + line;
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(NetworkInterfaces::GetLocations().size(), NetworkInterfaces::GetInterfaces().size());
}

}  // namespace

namespace {

// In a network namespace of its own: an adapter without IPv4 address gives no network, and
// only Refresh sees the address added later.
TEST(NetworkInterfacesTest, AdaptersWithoutIPv4AreLeftOutAndRefreshSeesChanges) {
  if (ShellOut("command -v ip") .empty()) GTEST_SKIP() << "ip (iproute2) is not installed";
  pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
    if (std::system("ip tuntap add dev tlm0 mode tun && ip link set tlm0 up") != 0) ::_exit(77);
    bool empty = NetworkInterfaces::Refresh().empty() && NetworkInterfaces::GetLocations().empty();
    if (std::system("ip addr add 10.9.8.7/24 dev tlm0 && ip addr add 10.9.9.1/24 dev tlm0") != 0) ::_exit(77);
    // An empty list is read again on the next call; an adapter gives only its first address.
    auto networks = NetworkInterfaces::GetInterfaces();
    bool seen = networks.size() == 1 && Text(networks[0].Address) == "10.9.8.7" &&
                Text(networks[0].SubnetMask) == "255.255.255.0";
    auto locations = NetworkInterfaces::GetLocations();
    bool located = locations.size() == 1 && Text(locations[0]).size() > 9 &&
                   Text(locations[0]).substr(Text(locations[0]).size() - 9) == "_10.9.8.0";
    // A list once read stays until Refresh.
    if (std::system("ip tuntap add dev tlm1 mode tun && ip link set tlm1 up && ip addr add 10.7.0.1/16 dev tlm1") != 0)
      ::_exit(77);
    bool unchanged = NetworkInterfaces::GetInterfaces().size() == 1 && NetworkInterfaces::Refresh().size() == 2;
    ::_exit(empty ? seen ? located ? unchanged ? 0 : 4 : 3 : 2 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot create a network namespace here";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(IPAddress, TheCacheAnswersLaterConstructionsOfTheSameText) {
  CIPAddress first(u"::1", false);
  CIPAddress forced(u"::1", true);  // the cached entry of the first construction
  EXPECT_EQ(forced.GetIPVer(), first.GetIPVer());
  EXPECT_EQ(Text(forced.GetAddrStr(nullptr, 2)), "::1");
  CIPAddress copy = first;
  EXPECT_EQ(Text(copy.GetAddrStr(nullptr, 2)), "::1");
  CIPAddress reset(u"127.0.0.1", false);
  reset.Reset(0x7F000002u);
  EXPECT_EQ(Text(reset.GetAddrStr(nullptr, 2)), "127.0.0.2");
}

}  // namespace

namespace {

// A process that may send no echo (no ping socket for its group, no raw socket) counts the
// address as reachable, as Windows does for a denied echo.
TEST(IPAddress, ADeniedEchoCountsAsReachable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  if (ShellOut("cat /proc/sys/net/ipv4/ping_group_range") != "1\t0")
    GTEST_SKIP() << "ping sockets are open to some groups here";
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    try {
      // A system root of the new user's own.
      char folder[] = "/tmp/tlmnobody.XXXXXX";
      if (!::mkdtemp(folder)) ::_exit(77);
      tlm::platform::SystemRoot::Use(folder);
      // 192.0.2.1 (TEST-NET-1) never answers: only the denial makes the echo succeed.
      bool reached = CIPAddress(u"192.0.2.1", false).Ping(200, 1);
      std::filesystem::remove_all(folder);
      ::_exit(reached ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become nobody here";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
