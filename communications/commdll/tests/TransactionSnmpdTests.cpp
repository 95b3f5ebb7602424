// The transaction against Debian's snmpd, started on 127.0.0.1 on an ephemeral port that the
// host profile's port map stands in for 161: GET and GET-NEXT give what snmpget gives.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "CSNMPTransaction.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

int FreeUdpPort() {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

std::string Run(std::string const& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class Snmpd {
 public:
  explicit Snmpd(std::filesystem::path const& folder) : port_(FreeUdpPort()) {
    std::ofstream(folder / "snmpd.conf") << "agentaddress udp:127.0.0.1:" << port_ << "\n"
                                         << "rocommunity tlmread 127.0.0.1\n"
                                         << "rwcommunity tlmwrite 127.0.0.1\n"
                                         << "override 1.3.6.1.4.1.99999.1.0 octet_str \"tlm-test\"\n"
                                         << "override 1.3.6.1.4.1.99999.2.0 integer 300\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("SNMP_PERSISTENT_DIR", folder.c_str(), 1);
      std::string conf = (folder / "snmpd.conf").string();
      ::execl("/usr/sbin/snmpd", "snmpd", "-f", "-Lf", "/dev/null", "-C", "-c", conf.c_str(), "-I", "-vacm_conf",
              nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 100 && !Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Snmpd() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Ready() { return !Get("1.3.6.1.2.1.1.5.0").empty(); }
  std::string Get(std::string const& oid) {
    return Run("snmpget -v1 -c tlmread -On -Oqv -t 1 -r 0 127.0.0.1:" + std::to_string(port_) + " " + oid +
               " 2>/dev/null");
  }
  std::string Next(std::string const& oid) {
    return Run("snmpgetnext -v1 -c tlmread -On -Oq -t 1 -r 0 127.0.0.1:" + std::to_string(port_) + " " + oid +
               " 2>/dev/null");
  }
  int Port() const { return port_; }

 private:
  int port_;
  pid_t pid_ = -1;
};

class SnmpdTransaction : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
    snmpd_ = std::make_unique<Snmpd>(root_.Path());
    ASSERT_TRUE(snmpd_->Ready());
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(snmpd_->Port()));
  }
  tlm::testing::TempRoot root_;
  std::unique_ptr<Snmpd> snmpd_;
};

std::string Text(WCHAR const* text) { return tlm::platform::Utf16ToUtf8(text); }

SimpleOID Record(char16_t const* oid) {
  SimpleOID record{};
  for (int i = 0; oid[i]; ++i) record.szOID[i] = oid[i];
  return record;
}

TEST_F(SnmpdTransaction, GetAndGetNextAgreeWithSnmpget) {
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  SimpleOID text = Record(u"1.3.6.1.4.1.99999.1.0");
  ASSERT_EQ(transaction.ExecuteOneOID(u"127.0.0.1", &text), 1);
  EXPECT_EQ("\"" + Text(text.szValue) + "\"", snmpd_->Get("1.3.6.1.4.1.99999.1.0"));

  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.4.1.99999.2.0");
  list.AddOID(u"1.3.6.1.2.1.1.5.0");
  ASSERT_EQ(transaction.ExecuteMultOID(u"127.0.0.1", &list), 1);
  EXPECT_EQ(std::to_string(list.GetItem(0)->nValue), snmpd_->Get("1.3.6.1.4.1.99999.2.0"));

  SimpleOID next{};
  ASSERT_EQ(transaction.ExecuteGetNextOID(u"127.0.0.1", u"1.3.6.1.2.1.1.4", &next), 1);
  std::string expected = snmpd_->Next("1.3.6.1.2.1.1.4");
  EXPECT_EQ(expected.substr(0, expected.find(' ')), "." + Text(next.szOID));
}

TEST_F(SnmpdTransaction, RefusesMissingListsAndEmptyCommunities) {
  CSNMPTransaction transaction;
  EXPECT_FALSE(transaction.initialize("", "x"));
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  EXPECT_EQ(transaction.ExecuteMultOID(u"127.0.0.1", static_cast<CSimpleOIDList*>(nullptr)), 0);
  EXPECT_EQ(transaction.ExecuteOneOID(u"  ", nullptr), 0);
  EXPECT_EQ(transaction.ExecuteGetMultiNextOID(u"127.0.0.1", u"1.3", nullptr), 0);
}

}  // namespace
