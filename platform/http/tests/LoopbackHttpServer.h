// Test helper: a loopback HTTP server that answers each connection with the next canned answer
// (the last one repeats) and records the request lines. An empty answer never answers; an answer
// without "Connection: close" keeps the connection open until the client leaves.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"

namespace tlm::testing {

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(std::vector<std::string> answers) : answers_(std::move(answers)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    socklen_t n = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int Port() const { return port_; }
  /// The request line of the `index`th request (empty when there was none).
  std::string RequestLine(std::size_t index) {
    std::lock_guard guard(lock_);
    return index < requests_.size() ? requests_[index].substr(0, requests_[index].find("\r\n")) : "";
  }
  /// The whole head of the `index`th request.
  std::string Request(std::size_t index) {
    std::lock_guard guard(lock_);
    return index < requests_.size() ? requests_[index] : "";
  }
  std::size_t Requests() {
    std::lock_guard guard(lock_);
    return requests_.size();
  }
  /// A loopback port nobody listens on.
  static int UnusedPort() { return FreeTcpPort(); }

 private:
  bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }
  void Serve() {
    std::size_t served = 0;
    while (!stop_) {
      if (!Readable(listener_, 50)) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string head;
      char buffer[4096];
      while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
        if (!Readable(fd, 50)) continue;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
      }
      {
        std::lock_guard guard(lock_);
        requests_.push_back(head);
      }
      const std::string& answer = answers_[std::min(served++, answers_.size() - 1)];
      if (!answer.empty()) ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      if (answer.empty() || answer.find("Connection: close") == std::string::npos) {
        while (!stop_) {
          if (Readable(fd, 50) && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
        }
      }
      ::close(fd);
    }
  }

  std::vector<std::string> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> requests_;
};

}  // namespace tlm::testing
