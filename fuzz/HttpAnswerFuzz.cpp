// Fuzz target: the HTTP client's reading of what a server sends (status lines, header lines,
// interim answers, redirects, bodies by length, by chunks with their trailers or to the end of the
// connection, a proxy's answer to a tunnel). The input is what a loopback server answers on every
// connection the exchange opens (after its first byte, which picks GET or HEAD); every hop goes through that server as the exchange's proxy, so
// that a redirect to any host stays on this machine.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "http/HttpExchange.h"

namespace {

int MakeListener(unsigned& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 16);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 256 * 1024) return 0;
  static unsigned port = 0;
  static int listener = MakeListener(port);
  using namespace tlm::platform::http;
  ExchangeRequest request;
  request.host = "127.0.0.1";
  request.port = port;
  request.target = "/status.xml";
  request.verb = data[0] == 'H' ? "HEAD" : "GET";
  const uint8_t* answer = data + 1;
  std::size_t length = size - 1;
  request.proxies = "127.0.0.1:" + std::to_string(port);
  request.maxRedirects = 3;
  request.connectMs = 2000;
  request.credentials = true;
  request.user = "user";
  request.password = "secret";
  HttpExchange exchange(std::move(request));
  int peer = -1;
  std::size_t written = 0;
  char block[8192];
  for (int step = 0; step < 4000 && !exchange.Ended(); ++step) {
    exchange.Advance();
    while (exchange.HeadDone() && !exchange.Ended() && exchange.ReadBody(block, sizeof block) > 0) {
    }
    if (exchange.Ended()) break;
    // A new connection (the first, a redirect's, a tunnel's) is answered with the input anew.
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      if (peer >= 0) ::close(peer);
      peer = fd;
      written = 0;
    }
    if (peer >= 0) {
      while (::recv(peer, block, sizeof block, 0) > 0) {
      }
      if (written < length) {
        ssize_t n = ::send(peer, answer + written, length - written, MSG_NOSIGNAL);
        if (n > 0) written += static_cast<std::size_t>(n);
      }
      if (written == length) ::shutdown(peer, SHUT_WR);
    }
    pollfd waits[2] = {{exchange.Fd(), exchange.Events(), 0}, {listener, POLLIN, 0}};
    ::poll(waits, 2, 5);
  }
  if (peer >= 0) ::close(peer);
  return 0;
}
