// The POSIX side of the network area: the socket calls with Windows' numbers at their edge, the
// port map applied to every address that goes out or comes in, getaddrinfo, getifaddrs and ICMP
// echo over ping sockets (raw sockets where the process may).
#include "net/PosixNet.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "net/PortMap.h"

namespace tlm::platform::net {
namespace {

// Windows' numbers, which this file cannot take from the Winsock header.
constexpr int kWinInet = 2;
constexpr int kWinInet6 = 23;
constexpr int kWinSolSocket = 0xffff;
constexpr int kWinSoReuseAddr = 0x0004;
constexpr int kWinSoBroadcast = 0x0020;
constexpr int kWinSoSndBuf = 0x1001;
constexpr int kWinSoRcvBuf = 0x1002;
constexpr int kWinSoError = 0x1007;
constexpr int kWsaEinval = 10022;
constexpr int kWsaEfault = 10014;
constexpr int kWsaEmsgsize = 10040;
constexpr int kWsaEnoprotoopt = 10042;
constexpr int kWsaEafnosupport = 10047;
constexpr int kWsaHostNotFound = 11001;
constexpr int kWsaTryAgain = 11002;
constexpr int kWsaNoRecovery = 11003;
constexpr int kWsaNoData = 11004;
constexpr int kWsaTypeNotFound = 10109;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kIpDestNetUnreachable = 11002;
constexpr int kIpDestHostUnreachable = 11003;
constexpr int kIpReqTimedOut = 11010;
constexpr int kIpGeneralFailure = 11050;

int WinFamilyOf(int family) { return family == AF_INET6 ? kWinInet6 : family == AF_INET ? kWinInet : family; }
int PosixFamilyOf(int family) {
  return family == kWinInet6 ? AF_INET6 : family == kWinInet ? AF_INET : family == 0 ? AF_UNSPEC : -1;
}

std::uint16_t FamilyOfBytes(const void* address) {
  std::uint16_t family;
  std::memcpy(&family, address, sizeof family);
  return family;
}

// A Windows socket address as the system's, its port mapped out when asked; false (with the
// Windows error) for a short buffer or an unknown family.
bool ToPosix(const void* address, int length, bool mapPort, sockaddr_storage& out, socklen_t& outLength,
             int& error) {
  if (!address || length < 2) {
    error = kWsaEfault;
    return false;
  }
  std::memset(&out, 0, sizeof out);
  int family = FamilyOfBytes(address);
  if (family == kWinInet) {
    if (length < static_cast<int>(sizeof(sockaddr_in))) return error = kWsaEfault, false;
    std::memcpy(&out, address, sizeof(sockaddr_in));
    outLength = sizeof(sockaddr_in);
  } else if (family == kWinInet6) {
    if (length < static_cast<int>(sizeof(sockaddr_in6))) return error = kWsaEfault, false;
    std::memcpy(&out, address, sizeof(sockaddr_in6));
    outLength = sizeof(sockaddr_in6);
  } else {
    error = kWsaEafnosupport;
    return false;
  }
  out.ss_family = static_cast<sa_family_t>(PosixFamilyOf(family));
  if (mapPort) {
    auto* port = &reinterpret_cast<sockaddr_in*>(&out)->sin_port;  // same place in both families
    *port = htons(MapPortOut(ntohs(*port)));
  }
  return true;
}

// The system's socket address in Windows' form, the port of a mapped peer reported as its
// well-known one.
std::vector<unsigned char> ToWindows(const sockaddr* address, bool mapPort) {
  std::size_t size = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                     : address->sa_family == AF_INET ? sizeof(sockaddr_in)
                                                     : 0;
  std::vector<unsigned char> bytes(size);
  if (!size) return bytes;
  std::memcpy(bytes.data(), address, size);
  std::uint16_t family = static_cast<std::uint16_t>(WinFamilyOf(address->sa_family));
  std::memcpy(bytes.data(), &family, sizeof family);
  if (mapPort) {
    std::uint16_t port;
    std::memcpy(&port, bytes.data() + 2, 2);
    port = htons(MapPortIn(ntohs(port)));
    std::memcpy(bytes.data() + 2, &port, 2);
  }
  return bytes;
}

// Copies a Windows address out; false when the caller's buffer is too small.
bool CopyOut(const std::vector<unsigned char>& bytes, void* out, int* outLength) {
  if (!out || !outLength) return true;
  if (*outLength < static_cast<int>(bytes.size())) {
    *outLength = static_cast<int>(bytes.size());
    return false;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  *outLength = static_cast<int>(bytes.size());
  return true;
}

int Fail(int& error) {
  error = WsaErrorOf(errno);
  return -1;
}

bool SocketOption(int level, int name, int& posixLevel, int& posixName) {
  if (level != kWinSolSocket) return false;
  posixLevel = SOL_SOCKET;
  switch (name) {
    case kWinSoReuseAddr: posixName = SO_REUSEADDR; return true;
    case kWinSoBroadcast: posixName = SO_BROADCAST; return true;
    case kWinSoSndBuf: posixName = SO_SNDBUF; return true;
    case kWinSoRcvBuf: posixName = SO_RCVBUF; return true;
    case kWinSoError: posixName = SO_ERROR; return true;
    default: return false;
  }
}

int WinAddrInfoError(int code) {
  switch (code) {
    case EAI_NONAME: return kWsaHostNotFound;
    case EAI_AGAIN: return kWsaTryAgain;
    case EAI_FAMILY: return kWsaEafnosupport;
    case EAI_MEMORY: return kErrorNotEnoughMemory;
    case EAI_SERVICE: return kWsaTypeNotFound;
    case EAI_NODATA: return kWsaNoData;
    case EAI_BADFLAGS: return kWsaEinval;
    case EAI_OVERFLOW: return kWsaEfault;
    case EAI_SYSTEM: return WsaErrorOf(errno);
    default: return kWsaNoRecovery;
  }
}

std::uint16_t Checksum(const unsigned char* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size & 1) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// An ICMP socket of the family: a ping socket, else a raw one; -1 with errno.
int OpenEchoSocket(int family, bool& raw) {
  int protocol = family == AF_INET6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
  raw = false;
  int s = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
  if (s >= 0) return s;
  raw = true;
  return ::socket(family, SOCK_RAW | SOCK_CLOEXEC, protocol);
}

bool Denied(int error) { return error == EACCES || error == EPERM; }

}  // namespace

int WsaErrorOf(int error) {
  switch (error) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10038;
    case EACCES:
    case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE:
    case ENFILE: return 10024;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return kWsaEinval;
  }
}

long OpenSocket(int family, int type, int protocol, int& error) {
  int posixFamily = PosixFamilyOf(family);
  if (posixFamily <= 0) {
    error = kWsaEafnosupport;
    return -1;
  }
  int s = ::socket(posixFamily, type | SOCK_CLOEXEC, protocol);
  if (s < 0) return Fail(error);
  if (posixFamily == AF_INET6) {
    int on = 1;  // Windows sockets of the IPv6 family take IPv6 only
    ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  return s;
}

int CloseSocket(long s, int& error) { return ::close(static_cast<int>(s)) == 0 ? 0 : Fail(error); }

int BindSocket(long s, const void* address, int length, int& error) {
  sockaddr_storage posix;
  socklen_t size = 0;
  if (!ToPosix(address, length, true, posix, size, error)) return -1;
  return ::bind(static_cast<int>(s), reinterpret_cast<sockaddr*>(&posix), size) == 0 ? 0 : Fail(error);
}

int ConnectSocket(long s, const void* address, int length, int& error) {
  sockaddr_storage posix;
  socklen_t size = 0;
  if (!ToPosix(address, length, true, posix, size, error)) return -1;
  return ::connect(static_cast<int>(s), reinterpret_cast<sockaddr*>(&posix), size) == 0 ? 0 : Fail(error);
}

int ListenSocket(long s, int backlog, int& error) {
  return ::listen(static_cast<int>(s), backlog) == 0 ? 0 : Fail(error);
}

int SetOption(long s, int level, int name, const void* value, int length, int& error) {
  int posixLevel = 0, posixName = 0;
  if (!SocketOption(level, name, posixLevel, posixName)) return error = kWsaEnoprotoopt, -1;
  if (!value || length < 0) return error = kWsaEfault, -1;
  int v = 0;  // Windows' BOOL options may be given in fewer than four bytes
  std::memcpy(&v, value, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof v));
  return ::setsockopt(static_cast<int>(s), posixLevel, posixName, &v, sizeof v) == 0 ? 0 : Fail(error);
}

int GetOption(long s, int level, int name, void* value, int* length, int& error) {
  int posixLevel = 0, posixName = 0;
  if (!SocketOption(level, name, posixLevel, posixName)) return error = kWsaEnoprotoopt, -1;
  if (!value || !length || *length < 4) return error = kWsaEfault, -1;
  int v = 0;
  socklen_t size = sizeof v;
  if (::getsockopt(static_cast<int>(s), posixLevel, posixName, &v, &size) != 0) return Fail(error);
  if (posixName == SO_ERROR) v = WsaErrorOf(v);
  std::memcpy(value, &v, sizeof v);
  *length = sizeof v;
  return 0;
}

int SocketName(long s, void* address, int* length, int& error) {
  sockaddr_storage posix{};
  socklen_t size = sizeof posix;
  if (::getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&posix), &size) != 0) return Fail(error);
  if (!CopyOut(ToWindows(reinterpret_cast<sockaddr*>(&posix), false), address, length)) return error = kWsaEfault, -1;
  return 0;
}

int PendingBytes(long s, std::uint32_t& count, int& error) {
  int n = 0;
  if (::ioctl(static_cast<int>(s), FIONREAD, &n) != 0) return Fail(error);
  count = static_cast<std::uint32_t>(n);
  return 0;
}

int SetNonBlocking(long s, bool on, int& error) {
  int flags = ::fcntl(static_cast<int>(s), F_GETFL);
  if (flags < 0) return Fail(error);
  flags = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return ::fcntl(static_cast<int>(s), F_SETFL, flags) == 0 ? 0 : Fail(error);
}

int PollSockets(const long* sockets, const short* events, short* ready, int count, int timeoutMs, int& error) {
  std::vector<pollfd> fds(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    fds[i].fd = static_cast<int>(sockets[i]);
    fds[i].events = static_cast<short>(((events[i] & 1) ? POLLIN : 0) | ((events[i] & 2) ? POLLOUT : 0) |
                                       ((events[i] & 4) ? POLLPRI : 0));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wait = timeoutMs < 0 ? -1
                             : static_cast<int>(std::max<long long>(
                                   0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count()));
    int n = ::poll(fds.data(), fds.size(), wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error);
    int readyCount = 0;
    for (int i = 0; i < count; ++i) {
      short r = fds[i].revents;
      if (r & POLLNVAL) return error = 10038, -1;
      ready[i] = static_cast<short>(((r & (POLLIN | POLLHUP | POLLERR)) && (events[i] & 1) ? 1 : 0) |
                                    ((r & POLLOUT) && (events[i] & 2) ? 2 : 0) |
                                    ((r & POLLPRI) && (events[i] & 4) ? 4 : 0));
      if (ready[i]) ++readyCount;
    }
    return readyCount;
  }
}

int SendBytes(long s, const char* data, int length, int flags, int& error) {
  if (length < 0) return error = kWsaEinval, -1;
  ssize_t n = ::send(static_cast<int>(s), data, static_cast<std::size_t>(length), (flags & 1) | MSG_NOSIGNAL);
  return n < 0 ? Fail(error) : static_cast<int>(n);
}

int ReceiveBytes(long s, char* data, int length, int flags, int& error) {
  if (length < 0) return error = kWsaEinval, -1;
  ssize_t n = ::recv(static_cast<int>(s), data, static_cast<std::size_t>(length), flags & (MSG_OOB | MSG_PEEK));
  return n < 0 ? Fail(error) : static_cast<int>(n);
}

int SendBytesTo(long s, const char* data, int length, int flags, const void* to, int toLength, int& error) {
  if (length < 0) return error = kWsaEinval, -1;
  if (!to) return SendBytes(s, data, length, flags, error);
  sockaddr_storage posix;
  socklen_t size = 0;
  if (!ToPosix(to, toLength, true, posix, size, error)) return -1;
  ssize_t n = ::sendto(static_cast<int>(s), data, static_cast<std::size_t>(length), (flags & 1) | MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr*>(&posix), size);
  return n < 0 ? Fail(error) : static_cast<int>(n);
}

int ReceiveBytesFrom(long s, char* data, int length, int flags, void* from, int* fromLength, int& error) {
  if (length < 0) return error = kWsaEinval, -1;
  if (from && (!fromLength || *fromLength < 16)) return error = kWsaEfault, -1;
  sockaddr_storage posix{};
  socklen_t size = sizeof posix;
  ssize_t n = ::recvfrom(static_cast<int>(s), data, static_cast<std::size_t>(length),
                         (flags & (MSG_OOB | MSG_PEEK)) | MSG_TRUNC, reinterpret_cast<sockaddr*>(&posix), &size);
  if (n < 0) return Fail(error);
  if (from && size > 0 && !CopyOut(ToWindows(reinterpret_cast<sockaddr*>(&posix), true), from, fromLength))
    return error = kWsaEfault, -1;
  if (n > length) return error = kWsaEmsgsize, -1;
  return static_cast<int>(n);
}

int Resolve(const char* node, const char* service, int flags, int family, int socketType, int protocol,
            std::vector<ResolvedAddress>& out) {
  out.clear();
  addrinfo hints{};
  hints.ai_flags = flags & (AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST);
  hints.ai_family = PosixFamilyOf(family);
  if (hints.ai_family < 0) return kWsaEafnosupport;
  hints.ai_socktype = socketType;
  hints.ai_protocol = protocol;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(node, service, &hints, &list);
  if (rc != 0) return WinAddrInfoError(rc);
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    ResolvedAddress entry;
    entry.family = WinFamilyOf(ai->ai_family);
    entry.socketType = ai->ai_socktype;
    entry.protocol = ai->ai_protocol;
    entry.address = ToWindows(ai->ai_addr, false);
    if (ai->ai_canonname) entry.canonicalName = ai->ai_canonname;
    out.push_back(std::move(entry));
  }
  ::freeaddrinfo(list);
  return out.empty() ? kWsaHostNotFound : 0;
}

int NameOfAddress(const void* address, int length, int flags, std::string* host, std::string* service) {
  sockaddr_storage posix;
  socklen_t size = 0;
  int error = 0;
  if (!ToPosix(address, length, false, posix, size, error)) return error;
  int posixFlags = ((flags & 0x01) ? NI_NOFQDN : 0) | ((flags & 0x02) ? NI_NUMERICHOST : 0) |
                   ((flags & 0x04) ? NI_NAMEREQD : 0) | ((flags & 0x08) ? NI_NUMERICSERV : 0) |
                   ((flags & 0x10) ? NI_DGRAM : 0);
  // Windows writes a numeric zone index as its number, the C library as the interface name.
  unsigned scope = 0;
  if ((flags & 0x02) && posix.ss_family == AF_INET6) std::swap(scope, reinterpret_cast<sockaddr_in6*>(&posix)->sin6_scope_id);
  char hostText[NI_MAXHOST] = {};
  char serviceText[NI_MAXSERV] = {};
  int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&posix), size, host ? hostText : nullptr,
                         host ? sizeof hostText : 0, service ? serviceText : nullptr,
                         service ? sizeof serviceText : 0, posixFlags);
  if (rc != 0) return WinAddrInfoError(rc);
  if (host) *host = hostText;
  if (host && scope) *host += "%" + std::to_string(scope);
  if (service) *service = serviceText;
  return 0;
}

bool ParseNumericAddress(const std::string& text, int family, std::vector<unsigned char>& address) {
  if (text.empty()) return false;
  std::string host = text;
  long port = 0;
  auto readPort = [&](const std::string& digits) {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    port = std::strtol(digits.c_str(), nullptr, 10);
    return port <= 65535;
  };
  if (family == kWinInet) {
    std::size_t colon = host.find(':');
    if (colon != std::string::npos) {
      if (!readPort(host.substr(colon + 1))) return false;
      host.resize(colon);
    }
    in_addr v4{};
    if (host.empty() || host.find_first_not_of("0123456789.xXabcdefABCDEF") != std::string::npos ||
        ::inet_aton(host.c_str(), &v4) == 0)
      return false;
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(static_cast<std::uint16_t>(port));
    sin.sin_addr = v4;
    address = ToWindows(reinterpret_cast<sockaddr*>(&sin), false);
    return true;
  }
  if (family != kWinInet6) return false;
  if (host.front() == '[') {
    std::size_t close = host.find(']');
    if (close == std::string::npos) return false;
    std::string rest = host.substr(close + 1);
    if (!rest.empty() && (rest[0] != ':' || !readPort(rest.substr(1)))) return false;
    host = host.substr(1, close - 1);
  }
  unsigned scope = 0;
  std::size_t percent = host.find('%');
  if (percent != std::string::npos) {
    std::string zone = host.substr(percent + 1);
    host.resize(percent);
    if (zone.empty()) return false;
    if (zone.find_first_not_of("0123456789") == std::string::npos)
      scope = static_cast<unsigned>(std::strtoul(zone.c_str(), nullptr, 10));
    else if (!(scope = ::if_nametoindex(zone.c_str())))
      return false;
  }
  sockaddr_in6 sin6{};
  if (::inet_pton(AF_INET6, host.c_str(), &sin6.sin6_addr) != 1) return false;
  sin6.sin6_family = AF_INET6;
  sin6.sin6_port = htons(static_cast<std::uint16_t>(port));
  sin6.sin6_scope_id = scope;
  address = ToWindows(reinterpret_cast<sockaddr*>(&sin6), false);
  return true;
}

int HostByName(const char* name, HostEntry& entry) {
  entry = {};
  if (!name) return kWsaEfault;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(name, nullptr, &hints, &list);
  if (rc != 0) return WinAddrInfoError(rc);
  entry.name = list->ai_canonname ? list->ai_canonname : name;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    auto* sin = reinterpret_cast<sockaddr_in*>(ai->ai_addr);
    std::vector<unsigned char> bytes(4);
    std::memcpy(bytes.data(), &sin->sin_addr, 4);
    if (std::find(entry.addresses.begin(), entry.addresses.end(), bytes) == entry.addresses.end())
      entry.addresses.push_back(bytes);
  }
  ::freeaddrinfo(list);
  return entry.addresses.empty() ? kWsaHostNotFound : 0;
}

int HostByAddress(const unsigned char* address, int length, HostEntry& entry) {
  entry = {};
  if (!address || length != 4) return kWsaEfault;
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  std::memcpy(&sin.sin_addr, address, 4);
  char host[NI_MAXHOST] = {};
  int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&sin), sizeof sin, host, sizeof host, nullptr, 0, NI_NAMEREQD);
  if (rc != 0) return WinAddrInfoError(rc);
  entry.name = host;
  entry.addresses.emplace_back(address, address + 4);
  return 0;
}

int HostName(char* name, int length, int& error) {
  if (!name || length <= 0) return error = kWsaEfault, -1;
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return Fail(error);
  if (static_cast<int>(std::strlen(buffer)) >= length) return error = kWsaEfault, -1;
  std::strcpy(name, buffer);
  return 0;
}

bool ListAdapters(std::vector<Adapter>& adapters) {
  adapters.clear();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  auto find = [&](const char* name) -> Adapter& {
    for (auto& adapter : adapters)
      if (adapter.name == name) return adapter;
    adapters.push_back({});
    adapters.back().name = name;
    adapters.back().index = ::if_nametoindex(name);
    return adapters.back();
  };
  for (ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
    if (!ifa->ifa_name || !(ifa->ifa_flags & IFF_UP)) continue;
    Adapter& adapter = find(ifa->ifa_name);
    adapter.loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
    if (!ifa->ifa_addr) continue;
    if (ifa->ifa_addr->sa_family == AF_PACKET) {
      auto* ll = reinterpret_cast<sockaddr_ll*>(ifa->ifa_addr);
      adapter.hardwareAddress.assign(ll->sll_addr, ll->sll_addr + std::min<int>(ll->sll_halen, 8));
    } else if (ifa->ifa_addr->sa_family == AF_INET) {
      char address[INET_ADDRSTRLEN] = {}, mask[INET_ADDRSTRLEN] = "0.0.0.0";
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(ifa->ifa_addr)->sin_addr, address, sizeof address);
      if (ifa->ifa_netmask)
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(ifa->ifa_netmask)->sin_addr, mask, sizeof mask);
      adapter.ipv4.emplace_back(address, mask);
    }
  }
  ::freeifaddrs(list);
  return true;
}

int EchoAllowed(int family) {
  bool raw = false;
  int s = OpenEchoSocket(PosixFamilyOf(family), raw);
  if (s < 0) return Denied(errno) ? kErrorAccessDenied : kIpGeneralFailure;
  ::close(s);
  return 0;
}

int Echo(const void* destination, int length, const void* payload, int size, int ttl, int timeoutMs,
         EchoResult& result) {
  sockaddr_storage to;
  socklen_t toLength = 0;
  int error = 0;
  if (!ToPosix(destination, length, false, to, toLength, error) || size < 0 || size > 65000) return 11011;
  bool v6 = to.ss_family == AF_INET6;
  bool raw = false;
  int s = OpenEchoSocket(to.ss_family, raw);
  if (s < 0) return Denied(errno) ? kErrorAccessDenied : kIpGeneralFailure;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{s};
  if (ttl > 0) {
    if (v6)
      ::setsockopt(s, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &ttl, sizeof ttl);
    else
      ::setsockopt(s, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  }
  static std::atomic<std::uint16_t> sequence{1};
  std::uint16_t seq = sequence++;
  std::uint16_t id = static_cast<std::uint16_t>(::getpid());
  std::vector<unsigned char> packet(8 + static_cast<std::size_t>(size));
  packet[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
  packet[4] = static_cast<unsigned char>(id >> 8);
  packet[5] = static_cast<unsigned char>(id);
  packet[6] = static_cast<unsigned char>(seq >> 8);
  packet[7] = static_cast<unsigned char>(seq);
  if (size) std::memcpy(packet.data() + 8, payload, static_cast<std::size_t>(size));
  if (!v6) {  // ICMPv6 checksums are the kernel's
    std::uint16_t sum = Checksum(packet.data(), packet.size());
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum);
  }
  auto start = std::chrono::steady_clock::now();
  if (::sendto(s, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), toLength) < 0) {
    if (errno == ENETUNREACH || errno == ENETDOWN) return kIpDestNetUnreachable;
    if (errno == EHOSTUNREACH) return kIpDestHostUnreachable;
    return Denied(errno) ? kErrorAccessDenied : kIpGeneralFailure;
  }
  auto deadline = start + std::chrono::milliseconds(timeoutMs);
  std::vector<unsigned char> buffer(65536);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return kIpReqTimedOut;
    pollfd pfd{s, POLLIN, 0};
    int n = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kIpReqTimedOut;
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    ssize_t got = ::recvfrom(s, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) continue;
    const unsigned char* icmp = buffer.data();
    std::size_t icmpSize = static_cast<std::size_t>(got);
    if (raw && !v6) {  // raw IPv4 sockets hand over the IP header too
      std::size_t header = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
      if (icmpSize < header + 8) continue;
      result.ttl = buffer[8];
      icmp += header;
      icmpSize -= header;
    }
    if (icmpSize < 8) continue;
    if (icmp[0] != (v6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY)) continue;
    // A ping socket only hands over its own replies (the kernel picks the identifier).
    if (raw && (icmp[4] != packet[4] || icmp[5] != packet[5])) continue;
    if (icmp[6] != packet[6] || icmp[7] != packet[7]) continue;
    result.from = ToWindows(reinterpret_cast<sockaddr*>(&from), false);
    result.data.assign(icmp + 8, icmp + icmpSize);
    result.roundTripMs = static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (!result.ttl) result.ttl = ttl;
    return 0;
  }
}

}  // namespace tlm::platform::net
