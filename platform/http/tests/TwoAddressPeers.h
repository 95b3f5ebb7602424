// Test peers for a name with two addresses: 127.0.0.1 drops every connection attempt (a full
// listen queue), 127.0.0.2 answers one request with "second address"; and a child of the test
// program run in a user and mount namespace of its own, in which a hosts file of the test is
// the machine's.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tlm::testing {

// A listener whose queue is full: the connection attempts sent to it are dropped, not refused.
class DroppingListener {
 public:
  explicit DroppingListener(const char* address) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0) return;
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    // Fill the queue; it is never accepted from.
    for (int i = 0; i < 3; ++i) {
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_[i] = c;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~DroppingListener() {
    for (int c : fillers_)
      if (c >= 0) ::close(c);
    ::close(fd_);
  }
  DroppingListener(const DroppingListener&) = delete;
  DroppingListener& operator=(const DroppingListener&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1, port_ = 0;
  int fillers_[3] = {-1, -1, -1};
};

// A one-request server on 127.0.0.2 at a given port.
class SecondAddressServer {
 public:
  explicit SecondAddressServer(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    if (ok_) thread_ = std::thread([this] { Serve(); });
  }
  ~SecondAddressServer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  SecondAddressServer(const SecondAddressServer&) = delete;
  SecondAddressServer& operator=(const SecondAddressServer&) = delete;
  bool Listening() const { return ok_; }

 private:
  void Serve() {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    char buffer[4096];
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\nsecond address";
    ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(c);
  }
  int fd_ = -1;
  bool ok_ = false;
  std::thread thread_;
};

/// Runs this test program with `filter` in a child whose /etc/hosts is `hosts` (its own user and
/// mount namespace), with `name`=`value` in its environment: the child's exit code, 77 when no
/// such namespace can be made here, -1 when it did not end within `limit`.
inline int RunWithHostsFile(std::filesystem::path const& hosts, char const* filter, char const* name,
                            std::string const& value, std::chrono::seconds limit = std::chrono::seconds(30)) {
  uid_t uid = ::getuid();
  gid_t gid = ::getgid();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) std::_Exit(77);
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
      std::_Exit(77);
    ::setenv(name, value.c_str(), 1);
    std::string option = std::string("--gtest_filter=") + filter;
    char self[] = "/proc/self/exe";
    char* argv[] = {self, option.data(), nullptr};
    ::execv(self, argv);
    std::_Exit(78);
  }
  if (pid < 0) return -1;
  int status = 0;
  auto start = std::chrono::steady_clock::now();
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tlm::testing
