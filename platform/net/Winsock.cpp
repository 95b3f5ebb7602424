// Winsock 2 over POSIX sockets: start-up, the per-thread socket error and the socket calls. A
// SOCKET is the file descriptor; every error is Windows' number.
#include <atomic>
#include <cstring>
#include <vector>

#include "net/PortMap.h"
#include "net/PosixNet.h"
#include "net/Startup.h"
#include "tlmwin/winsock.h"
#include "tlmwin/winsockoverlapped.h"

namespace {

std::atomic<int> g_startups{0};

// Records a failure's error for the thread and answers SOCKET_ERROR.
int Failed(int error) {
  SetLastError(static_cast<DWORD>(error));
  return SOCKET_ERROR;
}

// Every call but start-up needs a started Winsock.
bool Started() { return tlm::platform::net::WinsockStarted(); }

long Handle(SOCKET s) { return s > 0x7FFFFFFF ? -1 : static_cast<long>(s); }

}  // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  BYTE major = static_cast<BYTE>(wVersionRequested & 0xFF), minor = static_cast<BYTE>(wVersionRequested >> 8);
  if (!lpWSAData) return WSAEFAULT;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  lpWSAData->wHighVersion = MAKEWORD(2, 2);
  lpWSAData->iMaxUdpDg = 0;
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  if (major < 1 || (major == 1 && minor < 1)) {
    lpWSAData->wVersion = MAKEWORD(2, 2);
    return WSAVERNOTSUPPORTED;
  }
  // The version given back is the one asked for, up to 2.2.
  lpWSAData->wVersion = (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : wVersionRequested;
  ++g_startups;
  return 0;
}

int WSACleanup() {
  int count = g_startups.load();
  while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) return Failed(WSANOTINITIALISED);
  return 0;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

SOCKET socket(int af, int type, int protocol) {
  if (!Started()) return INVALID_SOCKET;
  int error = 0;
  long s = tlm::platform::net::OpenSocket(af, type, protocol, error);
  if (s < 0) {
    SetLastError(static_cast<DWORD>(error));
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(s);
}

int closesocket(SOCKET s) {
  if (!Started()) return SOCKET_ERROR;
  tlm::platform::net::CancelOverlapped(s);  // no pending receive may outlive its socket
  int error = 0;
  return tlm::platform::net::CloseSocket(Handle(s), error) == 0 ? 0 : Failed(error);
}

int bind(SOCKET s, const SOCKADDR* name, int namelen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  return tlm::platform::net::BindSocket(Handle(s), name, namelen, error) == 0 ? 0 : Failed(error);
}

int connect(SOCKET s, const SOCKADDR* name, int namelen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  return tlm::platform::net::ConnectSocket(Handle(s), name, namelen, error) == 0 ? 0 : Failed(error);
}

int listen(SOCKET s, int backlog) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  return tlm::platform::net::ListenSocket(Handle(s), backlog, error) == 0 ? 0 : Failed(error);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  return tlm::platform::net::SetOption(Handle(s), level, optname, optval, optlen, error) == 0 ? 0 : Failed(error);
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  return tlm::platform::net::GetOption(Handle(s), level, optname, optval, optlen, error) == 0 ? 0 : Failed(error);
}

int getsockname(SOCKET s, SOCKADDR* name, int* namelen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  return tlm::platform::net::SocketName(Handle(s), name, namelen, error) == 0 ? 0 : Failed(error);
}

int ioctlsocket(SOCKET s, long cmd, ULONG* argp) {
  if (!Started()) return SOCKET_ERROR;
  if (!argp) return Failed(WSAEFAULT);
  int error = 0;
  if (cmd == FIONREAD) {
    std::uint32_t count = 0;
    if (tlm::platform::net::PendingBytes(Handle(s), count, error) != 0) return Failed(error);
    *argp = count;
    return 0;
  }
  if (cmd == FIONBIO) return tlm::platform::net::SetNonBlocking(Handle(s), *argp != 0, error) == 0 ? 0 : Failed(error);
  return Failed(WSAEINVAL);
}

// The most sockets one set of a select may hold.
constexpr UINT kMaxSelectSockets = 1024;

int select(int, WINSOCK_FD_SET* readfds, WINSOCK_FD_SET* writefds, WINSOCK_FD_SET* exceptfds, const TIMEVAL* timeout) {
  if (!Started()) return SOCKET_ERROR;
  std::vector<long> sockets;
  std::vector<short> events;
  auto add = [&](WINSOCK_FD_SET* set, short event) {
    if (!set) return true;
    // As on Windows, a caller may pass a set larger than the header's (its own FD_SETSIZE).
    if (set->fd_count > kMaxSelectSockets) return false;
    for (UINT i = 0; i < set->fd_count; ++i) {
      sockets.push_back(Handle(set->fd_array[i]));
      events.push_back(event);
    }
    return true;
  };
  if (!add(readfds, 1) || !add(writefds, 2) || !add(exceptfds, 4)) return Failed(WSAEINVAL);
  if (sockets.empty()) return Failed(WSAEINVAL);  // Windows refuses a select on no socket
  int timeoutMs = -1;
  if (timeout) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return Failed(WSAEINVAL);
    long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000;
    timeoutMs = static_cast<int>(ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms);
  }
  std::vector<short> ready(sockets.size());
  int error = 0;
  int n = tlm::platform::net::PollSockets(sockets.data(), events.data(), ready.data(), static_cast<int>(sockets.size()),
                                          timeoutMs, error);
  if (n < 0) return Failed(error);
  // Each set keeps its ready sockets; a socket counts once per set it is ready in.
  std::size_t at = 0;
  int total = 0;
  for (WINSOCK_FD_SET* set : {readfds, writefds, exceptfds}) {
    if (!set) continue;
    UINT kept = 0;
    for (UINT i = 0; i < set->fd_count; ++i, ++at)
      if (ready[at]) set->fd_array[kept++] = set->fd_array[i];
    set->fd_count = kept;
    total += static_cast<int>(kept);
  }
  return total;
}

int send(SOCKET s, const char* buf, int len, int flags) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  int n = tlm::platform::net::SendBytes(Handle(s), buf, len, flags, error);
  return n < 0 ? Failed(error) : n;
}

int recv(SOCKET s, char* buf, int len, int flags) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  int n = tlm::platform::net::ReceiveBytes(Handle(s), buf, len, flags, error);
  return n < 0 ? Failed(error) : n;
}

int sendto(SOCKET s, const char* buf, int len, int flags, const SOCKADDR* to, int tolen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  int n = tlm::platform::net::SendBytesTo(Handle(s), buf, len, flags, to, tolen, error);
  return n < 0 ? Failed(error) : n;
}

int recvfrom(SOCKET s, char* buf, int len, int flags, SOCKADDR* from, int* fromlen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  int n = tlm::platform::net::ReceiveBytesFrom(Handle(s), buf, len, flags, from, fromlen, error);
  return n < 0 ? Failed(error) : n;
}

namespace tlm::platform::net {
bool WinsockStarted() {
  if (g_startups.load() > 0) return true;
  SetLastError(WSANOTINITIALISED);
  return false;
}
}  // namespace tlm::platform::net

namespace tlm::platform {
USHORT MappedNetworkPort(USHORT port) { return net::MapPortOut(port); }
}  // namespace tlm::platform
