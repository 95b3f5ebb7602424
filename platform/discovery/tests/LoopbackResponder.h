// Test helper: a WS-Discovery device of the test's own on 127.0.0.1 (an ephemeral UDP port) that
// answers a directed Resolve for its endpoint, and every Probe with a stranger's match and its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace tlm::testing {

/// A ProbeMatches or ResolveMatches message (`kind` "ProbeMatch" or "ResolveMatch").
inline std::string DiscoveryMatches(const std::string& kind, const std::string& relatesTo, const std::string& address,
                                    const std::string& xaddrs) {
  return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
         "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
         "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Header><a:RelatesTo>" +
         relatesTo + "</a:RelatesTo></s:Header><s:Body><d:" + kind + "es><d:" + kind +
         "><a:EndpointReference><a:Address>" + address + "</a:Address></a:EndpointReference><d:Types>wsdp:Device"
         "</d:Types><d:XAddrs>" + xaddrs + "</d:XAddrs></d:" + kind + "></d:" + kind + "es></s:Body></s:Envelope>";
}

class LoopbackResponder {
 public:
  /// Answers for `address` with the service addresses `xaddrs`; Resolve only when asked to.
  LoopbackResponder(std::string address, bool answersResolve, std::string xaddrs)
      : address_(std::move(address)), xaddrs_(std::move(xaddrs)), resolve_(answersResolve) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackResponder() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  LoopbackResponder(const LoopbackResponder&) = delete;
  LoopbackResponder& operator=(const LoopbackResponder&) = delete;

  /// The profile's target for this responder ("127.0.0.1:port").
  std::string Target() const { return "127.0.0.1:" + std::to_string(port_); }
  int Probes() const { return probes_; }
  int Resolves() const { return resolves_; }

 private:
  void Serve() {
    char buffer[65536];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) continue;
      std::string request(buffer, static_cast<std::size_t>(n));
      std::size_t id = request.find("<wsa:MessageID>"), idEnd = request.find("</wsa:MessageID>");
      if (id == std::string::npos || idEnd == std::string::npos || idEnd < id) continue;
      std::string messageId = request.substr(id + 15, idEnd - id - 15);
      bool isResolve = request.find("<wsd:Resolve>") != std::string::npos;
      ++(isResolve ? resolves_ : probes_);
      if (isResolve && (!resolve_ || request.find(address_) == std::string::npos)) continue;
      if (!isResolve) {
        std::string other = DiscoveryMatches("ProbeMatch", messageId, "urn:uuid:other", "http://10.1.1.1/x");
        sendto(fd_, other.data(), other.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
      }
      std::string answer = DiscoveryMatches(isResolve ? "ResolveMatch" : "ProbeMatch", messageId, address_, xaddrs_);
      sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }

  std::string address_;
  std::string xaddrs_;
  bool resolve_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> probes_{0};
  std::atomic<int> resolves_{0};
  std::thread thread_;
};

}  // namespace tlm::testing
