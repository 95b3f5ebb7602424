// The structures of Winsock 2 (socket addresses, name-service records, descriptor sets) and its
// start-up calls: what a file that also meets the system's socket headers may include.
#pragma once

#include "tlmwin/types.h"

#define TLM_NET_API __attribute__((visibility("default")))

using SOCKET = UINT_PTR;
using ADDRESS_FAMILY = USHORT;
using IPAddr = ULONG;

#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

struct WinsockInAddr {
  union {
    struct {
      UCHAR s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      USHORT s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
};
using IN_ADDR = WinsockInAddr;

struct WinsockIn6Addr {
  union {
    UCHAR Byte[16];
    USHORT Word[8];
  } u;
};
using IN6_ADDR = WinsockIn6Addr;

/// The generic socket address: the family, then 14 bytes of the family's own form.
struct WinsockSockAddr {
  ADDRESS_FAMILY sa_family;
  CHAR sa_data[14];
};
using SOCKADDR = WinsockSockAddr;
using PSOCKADDR = SOCKADDR*;
using LPSOCKADDR = SOCKADDR*;

/// An IPv4 socket address (16 bytes); port and address in network byte order.
struct WinsockSockAddrIn {
  ADDRESS_FAMILY sin_family;
  USHORT sin_port;
  IN_ADDR sin_addr;
  CHAR sin_zero[8];
};
using SOCKADDR_IN = WinsockSockAddrIn;

/// An IPv6 socket address (28 bytes).
struct WinsockSockAddrIn6 {
  ADDRESS_FAMILY sin6_family;
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  IN6_ADDR sin6_addr;
  ULONG sin6_scope_id;
};
using SOCKADDR_IN6 = WinsockSockAddrIn6;
using PSOCKADDR_IN6 = SOCKADDR_IN6*;

struct WinsockSockAddrStorage {
  ADDRESS_FAMILY ss_family;
  CHAR ss_pad1[6];
  LONGLONG ss_align;
  CHAR ss_pad2[112];
};
using SOCKADDR_STORAGE = WinsockSockAddrStorage;

struct WinsockAddrInfoW {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  SIZE_T ai_addrlen;
  WCHAR* ai_canonname;
  SOCKADDR* ai_addr;
  WinsockAddrInfoW* ai_next;
};
using ADDRINFOW = WinsockAddrInfoW;
using PADDRINFOW = ADDRINFOW*;

struct WinsockHostEnt {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};
using HOSTENT = WinsockHostEnt;

struct WinsockTimeVal {
  long tv_sec;
  long tv_usec;
};
using TIMEVAL = WinsockTimeVal;

/// Winsock's descriptor set (a count and an array of sockets). Named apart from the C library's
/// fd_set, whose name and FD_* macros the system headers already take.
#define WINSOCK_FD_SETSIZE 64
struct WinsockFdSet {
  UINT fd_count;
  SOCKET fd_array[WINSOCK_FD_SETSIZE];
};
using WINSOCK_FD_SET = WinsockFdSet;

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WinsockData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using WSADATA = WinsockData;
using LPWSADATA = WSADATA*;

struct WSAPROTOCOL_INFOW;
using LPWSAPROTOCOL_INFOW = WSAPROTOCOL_INFOW*;

// Start-up and the per-thread error (the thread's last error, as on Windows).
TLM_API int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
TLM_API int WSACleanup();
TLM_API int WSAGetLastError();
TLM_API void WSASetLastError(int iError);

namespace tlm::platform {
/// The port that a well-known `port` is reached on: the host profile's [network] port map
/// (ports = "161:16161, 80:18080"), else the port itself. Sockets of this layer send to and bind the mapped
/// port and report the well-known one back; code with sockets of its own (net-snmp) asks here.
TLM_NET_API USHORT MappedNetworkPort(USHORT port);
}  // namespace tlm::platform
