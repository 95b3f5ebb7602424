// Test helpers: Debian's snmpd on loopback addresses and an ephemeral port, configured in a
// temporary folder; plain UDP peers for answers the tests forge; running snmpget and friends.
#pragma once

#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"

namespace tlm::testing {

/// The account the version 3 session uses by default.
inline constexpr char kV3User[] = "Mbplirgo";
inline constexpr char kV3Auth[] = "5gorBnKYTqwF82jeuc6h";
inline constexpr char kV3Priv[] = "QWTRZ47mpvHkelsod3ub";

/// A command's standard output, trailing blanks and newlines removed.
inline std::string Run(std::string const& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

/// One snmpd serving `address` on `port`, with the given configuration lines.
class Snmpd {
 public:
  Snmpd(std::filesystem::path const& folder, std::string const& address, int port, std::string const& lines)
      : folder_(folder), address_(address), port_(port) {
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "snmpd.conf") << "agentaddress udp:" << address << ":" << port << "\n" << lines;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a test that crashed
      ::setenv("SNMP_PERSISTENT_DIR", folder_.c_str(), 1);
      ::setenv("MIBS", "", 1);
      std::string conf = (folder_ / "snmpd.conf").string();
      ::execl("/usr/sbin/snmpd", "snmpd", "-f", "-Lf", "/dev/null", "-C", "-c", conf.c_str(),
              nullptr);
      ::_exit(127);
    }
  }
  ~Snmpd() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Snmpd(Snmpd const&) = delete;
  Snmpd& operator=(Snmpd const&) = delete;

  /// Waits until `probe` (snmpget options) answers.
  bool WaitReady(std::string const& options) {
    for (int i = 0; i < 100; ++i) {
      if (!Tool("snmpget", options + " -Oqv", "1.3.6.1.2.1.1.5.0").empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  /// Runs a net-snmp tool against this daemon.
  std::string Tool(std::string const& tool, std::string const& options, std::string const& oids) const {
    return Run(tool + " " + options + " -t 1 -r 0 " + address_ + ":" + std::to_string(port_) + " " + oids +
               " 2>/dev/null");
  }
  static std::string V3Options(char const* auth) {
    return std::string("-v3 -l authPriv -u ") + kV3User + " -a " + auth + " -A " + kV3Auth + " -x DES -X " + kV3Priv;
  }

 private:
  std::filesystem::path folder_;
  std::string address_;
  int port_;
  pid_t pid_ = -1;
};

/// A UDP socket of the test on 127.0.0.1 (the given port, or any): the device side of forged
/// exchanges.
class UdpPeer {
 public:
  explicit UdpPeer(int port = 0) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
  }
  ~UdpPeer() { ::close(fd_); }
  UdpPeer(UdpPeer const&) = delete;
  UdpPeer& operator=(UdpPeer const&) = delete;
  int Port() const { return port_; }

  /// One datagram within `ms`, with its sender; empty when none came.
  std::vector<unsigned char> Receive(int ms, sockaddr_in* from = nullptr) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return {};
    std::vector<unsigned char> data(2048);
    sockaddr_in sender{};
    socklen_t n = sizeof sender;
    ssize_t got = ::recvfrom(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sender), &n);
    data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (from) *from = sender;
    return data;
  }
  void SendTo(std::vector<unsigned char> const& data, sockaddr_in const& to) {
    ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr const*>(&to), sizeof to);
  }
  void SendTo(std::vector<unsigned char> const& data, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    SendTo(data, to);
  }

 private:
  int fd_;
  int port_ = 0;
};

}  // namespace tlm::testing
