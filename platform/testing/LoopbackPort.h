// Test helpers: a loopback port that nothing listens on, for a peer the test starts itself, and a
// listening socket on a port of its own for a peer that runs in the test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tlm::testing {

/// A port of 127.0.0.1 the system hands out for `socketType` (SOCK_STREAM or SOCK_DGRAM), free
/// when asked; 0 when none could be had.
inline int FreeLoopbackPort(int socketType) {
  int fd = ::socket(AF_INET, socketType, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

/// A TCP socket listening on 127.0.0.1 on a port the system hands out (in `port`); -1 when none
/// could be had.
inline int LoopbackListener(int backlog, int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

inline int FreeTcpPort() { return FreeLoopbackPort(SOCK_STREAM); }
inline int FreeUdpPort() { return FreeLoopbackPort(SOCK_DGRAM); }

}  // namespace tlm::testing
