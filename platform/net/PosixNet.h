// The POSIX side of the network area: sockets, name service, adapters and ICMP echo over the C
// library, in plain types, so that the Winsock side never meets the system's socket headers.
// Socket addresses cross this interface in Windows' form (family 23 for IPv6).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlm::platform::net {

/// The Windows socket error of an errno value.
int WsaErrorOf(int error);

// Sockets: each answers the call's result (-1 on failure) and the Windows error in `error`.
long OpenSocket(int family, int type, int protocol, int& error);
int CloseSocket(long s, int& error);
int BindSocket(long s, const void* address, int length, int& error);
int ConnectSocket(long s, const void* address, int length, int& error);
int ListenSocket(long s, int backlog, int& error);
/// Options by their Windows level and name (SOL_SOCKET options only).
int SetOption(long s, int level, int name, const void* value, int length, int& error);
int GetOption(long s, int level, int name, void* value, int* length, int& error);
int SocketName(long s, void* address, int* length, int& error);
int PendingBytes(long s, std::uint32_t& count, int& error);
int SetNonBlocking(long s, bool on, int& error);
/// Waits for `events` (1 read, 2 write, 4 exception) on each socket; `ready` receives what
/// happened. A negative time-out waits without end. The number of ready sockets.
int PollSockets(const long* sockets, const short* events, short* ready, int count, int timeoutMs, int& error);
int SendBytes(long s, const char* data, int length, int flags, int& error);
int ReceiveBytes(long s, char* data, int length, int flags, int& error);
int SendBytesTo(long s, const char* data, int length, int flags, const void* to, int toLength, int& error);
/// A datagram longer than `length` is dropped and answers WSAEMSGSIZE.
int ReceiveBytesFrom(long s, char* data, int length, int flags, void* from, int* fromLength, int& error);

// Names.
struct ResolvedAddress {
  int family = 0;    ///< Windows family
  int socketType = 0;
  int protocol = 0;
  std::vector<unsigned char> address;  ///< Windows socket address
  std::string canonicalName;
};
/// getaddrinfo with Windows' families and flags; 0 or the Windows error.
int Resolve(const char* node, const char* service, int flags, int family, int socketType, int protocol,
            std::vector<ResolvedAddress>& out);
/// getnameinfo with Windows' flags; 0 or the Windows error.
int NameOfAddress(const void* address, int length, int flags, std::string* host, std::string* service);
/// A numeric address text ("a.b.c.d[:port]", "v6[%scope]", "[v6[%scope]]:port") in the family;
/// false when it is none.
bool ParseNumericAddress(const std::string& text, int family, std::vector<unsigned char>& address);
struct HostEntry {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<std::vector<unsigned char>> addresses;  ///< 4 bytes each, network order
};
/// The IPv4 entry of a name or of a 4-byte address; 0 or the Windows error.
int HostByName(const char* name, HostEntry& entry);
int HostByAddress(const unsigned char* address, int length, HostEntry& entry);
int HostName(char* name, int length, int& error);

// Adapters.
struct Adapter {
  std::string name;
  unsigned index = 0;
  bool loopback = false;
  std::vector<unsigned char> hardwareAddress;
  std::vector<std::pair<std::string, std::string>> ipv4;  ///< address and mask, dotted, in order
};
/// The interfaces of the computer that are up, in the order the system lists them.
bool ListAdapters(std::vector<Adapter>& adapters);

// ICMP echo.
struct EchoResult {
  std::vector<unsigned char> from;  ///< Windows socket address of the replying host
  std::vector<unsigned char> data;  ///< the echoed payload
  unsigned roundTripMs = 0;
  int ttl = 0;
};
/// Whether echoes can be sent at all (a ping socket, else a raw one): 0 or ERROR_ACCESS_DENIED.
int EchoAllowed(int family);
/// One echo to `destination` (Windows socket address): 0 with the reply, else an IP_* status or
/// ERROR_ACCESS_DENIED.
int Echo(const void* destination, int length, const void* payload, int size, int ttl, int timeoutMs,
         EchoResult& result);

}  // namespace tlm::platform::net
