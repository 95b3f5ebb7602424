// WS-Discovery messages and their exchange: Probe and Resolve written by hand, one UDP socket
// bounded in time. The answers are parsed in libtlmplatform_discovery.so (MatchParser.cpp), so that
// libxml2 is loaded only by a process that discovers devices.
#include "discovery/DiscoveryEntries.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "files/UniqueFd.h"
#include "system/Profile.h"
#include "tlmwin/SystemRoot.h"

namespace tlm::platform::discovery {
namespace {

// The discovery area's object, opened on the first answer to parse.
AreaModule& DiscoveryModule() {
  // Never destroyed: calls may come from the exit handlers of other libraries.
  static AreaModule& module = *new AreaModule("libtlmplatform_discovery.so", "TlmPlatformDiscoveryEntries");
  return module;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Envelope(const std::string& action, const std::string& messageId, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:wsa=\"" +
         std::string(kAddressingNs) + "\" xmlns:wsd=\"" + kDiscoveryNs +
         "\" xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"><soap:Header>"
         "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To><wsa:Action>" +
         std::string(kDiscoveryNs) + "/" + action + "</wsa:Action><wsa:MessageID>" + Escape(messageId) +
         "</wsa:MessageID></soap:Header><soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

// The target of the profile: "address:port"; the multicast group by default.
sockaddr_in Target(bool& multicast) {
  std::string target = HostProfile::Get("discovery", "target", "239.255.255.250:3702");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(3702);
  std::string host = target;
  if (auto colon = target.rfind(':'); colon != std::string::npos) {
    host = target.substr(0, colon);
    int port = std::atoi(target.c_str() + colon + 1);
    if (port > 0 && port < 65536) addr.sin_port = htons(static_cast<uint16_t>(port));
  }
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) inet_pton(AF_INET, "239.255.255.250", &addr.sin_addr);
  multicast = (ntohl(addr.sin_addr.s_addr) >> 28) == 0xE;
  return addr;
}

// Prepares a multicast send: one hop only, out of the profile's interface address when one is
// named (127.0.0.1 keeps the exchange on the loopback), else the system's choice.
void PrepareMulticast(int fd) {
  unsigned char ttl = 1;  // WS-Discovery stays on the local link
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  unsigned char loop = 1;  // a responder on this machine hears the request too
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
  in_addr local{};
  std::string interface = HostProfile::Get("discovery", "interface");
  if (!interface.empty() && inet_pton(AF_INET, interface.c_str(), &local) == 1)
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local);
}

}  // namespace

std::string NewMessageId() {
  std::random_device random;
  char text[64];
  std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-4%03x-a%03x-%08x%04x", random(), random() & 0xFFFF,
                random() & 0xFFF, random() & 0xFFF, random(), random() & 0xFFFF);
  return text;
}

std::string BuildProbe(const std::string& messageId) {
  return Envelope("Probe", messageId, "<wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe>");
}

std::string BuildResolve(const std::string& messageId, const std::string& endpoint) {
  return Envelope("Resolve", messageId,
                  "<wsd:Resolve><wsa:EndpointReference><wsa:Address>" + Escape(endpoint) +
                      "</wsa:Address></wsa:EndpointReference></wsd:Resolve>");
}

std::vector<Match> ParseMatches(const std::string& message, const std::string& relatesTo) {
  if (const DiscoveryEntries* area = DiscoveryModule().Entries<DiscoveryEntries>())
    return area->parseMatches(message, relatesTo);
  return {};
}

std::vector<Answer> Exchange(const std::string& message, const std::string& messageId, std::size_t enough) {
  std::vector<Answer> answers;
  UniqueFd socketFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socketFd) return answers;
  int fd = socketFd.Get();
  bool multicast = false;
  sockaddr_in target = Target(multicast);
  if (multicast) PrepareMulticast(fd);
  DWORD timeout = ProfileNumber("discovery", "timeout_ms", 2000);
  if (timeout == 0 || timeout > 10000) timeout = 2000;
  if (sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target) < 0)
    return answers;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  std::vector<char> buffer(kMaxMessage + 1);
  while (answers.size() < kMaxMatches) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;  // the deadline still bounds the wait
    if (ready <= 0) break;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0 || static_cast<std::size_t>(n) > kMaxMessage) continue;
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
    for (auto& m : ParseMatches(std::string(buffer.data(), static_cast<std::size_t>(n)), messageId)) {
      // A responder repeats its answers (SOAP over UDP): each endpoint counts once per responder.
      bool seen = false;
      for (const auto& a : answers) seen = seen || (a.responder == ip && a.match.address == m.address);
      if (!seen && answers.size() < kMaxMatches) answers.push_back(Answer{ip, std::move(m)});
    }
    if (enough && answers.size() >= enough) break;
  }
  return answers;
}

}  // namespace tlm::platform::discovery
