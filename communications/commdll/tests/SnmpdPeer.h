// Test helpers: Debian's snmpd on loopback addresses and an ephemeral port, configured in a
// temporary folder; plain UDP peers for answers the tests forge; running snmpget and friends
// and the build's programs without a shell.
#pragma once

#include <netinet/in.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"

extern char** environ;

namespace tlm::testing {

/// The account the version 3 session uses by default.
inline constexpr char kV3User[] = "Mbplirgo";
inline constexpr char kV3Auth[] = "5gorBnKYTqwF82jeuc6h";
inline constexpr char kV3Priv[] = "QWTRZ47mpvHkelsod3ub";

/// A shell command's standard output, trailing blanks and newlines removed. Only for pipelines
/// of fixed words: a path or another outside text goes to RunProgram as an argument of its own.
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

/// The words of a text of options separated by blanks.
inline std::vector<std::string> Words(std::string const& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

#ifdef TLM_BINARY_DIR  // tests know the build folder; the benchmarks that use this header do not
/// A program of the build's bin folder.
inline std::string BuiltProgram(std::string const& name) {
  char const* bin = std::getenv("TLM_BIN_DIR");
  return std::string(bin && *bin ? bin : TLM_BINARY_DIR "/bin") + "/" + name;
}
#endif

/// Where a program's standard error goes: to the test's, with its standard output, or nowhere.
enum class Errors { Shown, Joined, Dropped };

/// What a program wrote (trailing blanks and newlines removed) and its exit code (-1 when it
/// could not be started or did not exit).
struct ProgramRun {
  std::string output;
  int exitCode = -1;
};

/// Runs `argv` (a program without a slash looked up on PATH) without a shell, with `environment`
/// ("NAME=value") added to the test's, and collects its standard output.
inline ProgramRun RunProgram(std::vector<std::string> const& argv, Errors errors = Errors::Shown,
                             std::vector<std::string> const& environment = {}) {
  ProgramRun run;
  int out[2];
  if (argv.empty() || ::pipe2(out, O_CLOEXEC) != 0) return run;
  std::vector<std::string> entries = environment;  // first, so they win over the test's own
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  std::vector<char*> args, envp;
  for (auto const& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto const& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (errors == Errors::Joined) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  if (errors == Errors::Dropped) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int const spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      run.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  ::close(out[0]);
  while (!run.output.empty() && (run.output.back() == '\n' || run.output.back() == ' ')) run.output.pop_back();
  return run;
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

  /// Waits until `probe` (snmpget options) answers; false at once when the daemon has ended, as it
  /// does when it cannot bind its address (a port found free may be taken again before it binds).
  bool WaitReady(std::string const& options) {
    for (int i = 0; i < 100; ++i) {
      if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
      if (pid_ <= 0) return false;
      if (!Tool("snmpget", options + " -Oqv", "1.3.6.1.2.1.1.5.0").empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  /// Runs a net-snmp tool against this daemon.
  std::string Tool(std::string const& tool, std::string const& options, std::string const& oids) const {
    std::vector<std::string> argv = Words(tool + " " + options + " -t 1 -r 0");
    argv.push_back(address_ + ":" + std::to_string(port_));
    for (std::string const& oid : Words(oids)) argv.push_back(oid);
    return RunProgram(argv, Errors::Dropped).output;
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

/// Starts a test's daemons on one UDP port, trying again on a race: a port found free may be
/// taken by another test's socket before snmpd binds it, and that daemon then ends at once.
/// `start(port, suffix)` makes the daemons (in folders named with `suffix`, fresh on every try),
/// points the host profile at `port` and answers whether every daemon answers. The first try uses
/// `port` unless it is 0, each later one a port free just then. Answers the port the daemons run
/// on, 0 when five tries failed.
inline int StartOnFreeUdpPort(int port, std::function<bool(int port, std::string const& suffix)> const& start) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0 || port == 0) port = FreeUdpPort();
    if (start(port, attempt == 0 ? std::string() : "-" + std::to_string(attempt))) return port;
  }
  return 0;
}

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
