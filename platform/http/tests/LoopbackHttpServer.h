// Test helper: a loopback HTTP server that answers each request with the next canned answer (the
// last one repeats), or with what a responder makes of the request head, and records the request
// heads. Each connection is served on its own thread. An empty answer never answers; an answer
// without "Connection: close" keeps the connection open for the client's next request until the
// client leaves. An answer may come in pieces with pauses between them, repeat a part of it
// (without end, in effect), close the connection right after it, or be sent before the request
// is read.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"

namespace tlm::testing {

/// What the server sends for one request.
struct HttpAnswer {
  HttpAnswer() = default;
  HttpAnswer(std::string bytes) : text(std::move(bytes)) {}  // NOLINT: canned answers are plain text
  HttpAnswer(const char* bytes) : text(bytes) {}             // NOLINT
  std::string text;
  /// Then `more`, `times` times over (the client may leave first).
  std::string more;
  std::size_t times = 0;
  /// Sent in pieces of this many bytes (0: at once), `pauseMs` apart.
  std::size_t piece = 0;
  int pauseMs = 0;
  /// The connection is closed right after the answer, whatever its headers say.
  bool close = false;
  /// Sent as soon as the connection is accepted, before the request is read.
  bool early = false;
};

class LoopbackHttpServer {
 public:
  using Responder = std::function<HttpAnswer(const std::string& head)>;

  explicit LoopbackHttpServer(std::vector<HttpAnswer> answers) : answers_(std::move(answers)) { Listen(); }
  explicit LoopbackHttpServer(Responder responder) : responder_(std::move(responder)) { Listen(); }
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard guard(lock_);
      connections.swap(connections_);
    }
    for (std::thread& connection : connections) connection.join();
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
  /// Bytes sent to clients so far.
  std::size_t Sent() const { return sent_; }
  /// Connections accepted so far.
  std::size_t Connections() {
    std::lock_guard guard(lock_);
    return connections_.size();
  }
  /// A loopback port nobody listens on.
  static int UnusedPort() { return FreeTcpPort(); }

 private:
  void Listen() {
    listener_ = LoopbackListener(16, port_);
    thread_ = std::thread([this] { Serve(); });
  }
  bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }
  // Sends all of `data` unless the client leaves or the server stops; false then.
  bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0 && !stop_) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 50) != 1) continue;
      ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (sent <= 0) return false;
      data += sent;
      size -= static_cast<std::size_t>(sent);
      sent_ += static_cast<std::size_t>(sent);
    }
    return size == 0;
  }
  bool Send(int fd, const HttpAnswer& answer) {
    if (answer.piece == 0) {
      if (!SendAll(fd, answer.text.data(), answer.text.size())) return false;
    } else {
      for (std::size_t at = 0; at < answer.text.size() && !stop_; at += answer.piece) {
        if (at > 0 && answer.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.pauseMs));
        if (!SendAll(fd, answer.text.data() + at, std::min(answer.piece, answer.text.size() - at))) return false;
      }
    }
    for (std::size_t i = 0; i < answer.times && !stop_; ++i)
      if (!SendAll(fd, answer.more.data(), answer.more.size())) return false;
    return !stop_;
  }
  // Reads one request head into `head` (what follows it stays in `rest`); false when the client
  // left first.
  bool ReadHead(int fd, std::string& rest, std::string& head) {
    char buffer[4096];
    while (!stop_ && rest.find("\r\n\r\n") == std::string::npos) {
      if (!Readable(fd, 50)) continue;
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      rest.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t end = rest.find("\r\n\r\n");
    if (end == std::string::npos) {
      head = rest;
      rest.clear();
      return false;
    }
    head = rest.substr(0, end + 4);
    rest.erase(0, end + 4);
    return true;
  }
  HttpAnswer Next(const std::string& head) {
    if (responder_) return responder_(head);
    std::size_t index;
    {
      std::lock_guard guard(lock_);
      index = served_++;
    }
    return answers_[std::min(index, answers_.size() - 1)];
  }
  void Serve() {
    while (!stop_) {
      if (!Readable(listener_, 50)) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard guard(lock_);
      connections_.emplace_back([this, fd] { ServeConnection(fd); });
    }
  }
  void ServeConnection(int fd) {
    std::string rest, head;
    for (bool first = true; !stop_; first = false) {
      // An early answer goes out before its request is read: only the first on a connection.
      HttpAnswer early = first && !responder_ ? Peek() : HttpAnswer();
      bool sentEarly = early.early && !early.text.empty();
      if (sentEarly && !Send(fd, early)) break;
      bool whole = ReadHead(fd, rest, head);
      if (!first && head.empty() && !whole) break;  // the client left between requests
      {
        std::lock_guard guard(lock_);
        requests_.push_back(head);
      }
      HttpAnswer answer = Next(head);
      if (!sentEarly && !answer.text.empty() && !Send(fd, answer)) break;
      if (!whole || answer.close || answer.text.find("Connection: close") != std::string::npos) break;
      if (answer.text.empty()) {  // never answers: waits for the client to leave
        char buffer[4096];
        while (!stop_)
          if (Readable(fd, 50) && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
        break;
      }
    }
    ::close(fd);
  }
  // The answer the next request will get, without taking it.
  HttpAnswer Peek() {
    std::lock_guard guard(lock_);
    return answers_[std::min(served_, answers_.size() - 1)];
  }

  std::vector<HttpAnswer> answers_;
  Responder responder_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> sent_{0};
  std::thread thread_;
  std::mutex lock_;
  std::size_t served_ = 0;
  std::vector<std::thread> connections_;
  std::vector<std::string> requests_;
};

}  // namespace tlm::testing
