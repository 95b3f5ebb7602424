// Winsock 2 of the Win32 interface (ws2_32): sockets, name service and address conversion, with
// Windows' constants, structure layouts and socket error numbers.
//
// The BSD-named calls (socket, bind, sendto ...) have C++ linkage, so that they overload the C
// library's calls of the same names; a file that includes this header must not also include the
// system's socket headers. The calls that callers bind by name (GetAddrInfoW, GetNameInfoW ...)
// have C linkage.
#pragma once

#include "tlmwin/errors.h"
#include "tlmwin/types.h"
#include "tlmwin/winsocktypes.h"



// Address families, socket types and protocols (Windows' numbers).
#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_INET AF_INET
#define PF_INET6 AF_INET6
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_ICMPV6 58

// Socket options and controls.
#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007
#define FIONREAD 0x4004667FL
#define FIONBIO static_cast<long>(0x8004667EUL)

// Name service flags.
#define AI_PASSIVE 0x01
#define AI_CANONNAME 0x02
#define AI_NUMERICHOST 0x04
#define NI_NOFQDN 0x01
#define NI_NUMERICHOST 0x02
#define NI_NAMEREQD 0x04
#define NI_NUMERICSERV 0x08
#define NI_DGRAM 0x10
#define NI_MAXHOST 1025
#define NI_MAXSERV 32

#define INADDR_ANY 0x00000000UL
#define INADDR_NONE 0xffffffffUL
#define INADDR_LOOPBACK 0x7f000001UL

// Windows socket errors.
#define WSABASEERR 10000
#define WSAEINTR 10004L
#define WSAEBADF 10009L
#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
#define WSAEWOULDBLOCK 10035L
#define WSAEINPROGRESS 10036L
#define WSAEALREADY 10037L
#define WSAENOTSOCK 10038L
#define WSAEDESTADDRREQ 10039L
#define WSAEMSGSIZE 10040L
#define WSAEPROTOTYPE 10041L
#define WSAENOPROTOOPT 10042L
#define WSAEPROTONOSUPPORT 10043L
#define WSAESOCKTNOSUPPORT 10044L
#define WSAEOPNOTSUPP 10045L
#define WSAEPFNOSUPPORT 10046L
#define WSAEAFNOSUPPORT 10047L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETDOWN 10050L
#define WSAENETUNREACH 10051L
#define WSAENETRESET 10052L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAESHUTDOWN 10058L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTDOWN 10064L
#define WSAEHOSTUNREACH 10065L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSAHOST_NOT_FOUND 11001L
#define WSATRY_AGAIN 11002L
#define WSANO_RECOVERY 11003L
#define WSANO_DATA 11004L
#define WSA_NOT_ENOUGH_MEMORY 8L
#define EAI_AGAIN WSATRY_AGAIN
#define EAI_FAIL WSANO_RECOVERY
#define EAI_NONAME WSAHOST_NOT_FOUND
#define EAI_FAMILY WSAEAFNOSUPPORT
#define EAI_MEMORY WSA_NOT_ENOUGH_MEMORY


// Sockets.
TLM_NET_API SOCKET socket(int af, int type, int protocol);
TLM_API int closesocket(SOCKET s);
TLM_NET_API int bind(SOCKET s, const SOCKADDR* name, int namelen);
TLM_NET_API int connect(SOCKET s, const SOCKADDR* name, int namelen);
TLM_NET_API int listen(SOCKET s, int backlog);
TLM_NET_API int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
TLM_NET_API int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
TLM_NET_API int getsockname(SOCKET s, SOCKADDR* name, int* namelen);
TLM_API int ioctlsocket(SOCKET s, long cmd, ULONG* argp);
/// Waits until a socket of the sets is ready; nfds is ignored, as on Windows. The sets keep the
/// ready sockets. A null time-out waits without end.
TLM_NET_API int select(int nfds, WINSOCK_FD_SET* readfds, WINSOCK_FD_SET* writefds, WINSOCK_FD_SET* exceptfds,
                       const TIMEVAL* timeout);
TLM_NET_API int send(SOCKET s, const char* buf, int len, int flags);
TLM_NET_API int recv(SOCKET s, char* buf, int len, int flags);
TLM_NET_API int sendto(SOCKET s, const char* buf, int len, int flags, const SOCKADDR* to, int tolen);
/// Receives one datagram; one longer than `len` is dropped and answers WSAEMSGSIZE.
TLM_NET_API int recvfrom(SOCKET s, char* buf, int len, int flags, SOCKADDR* from, int* fromlen);

// Byte order.
inline USHORT htons(USHORT value) { return static_cast<USHORT>((value << 8) | (value >> 8)); }
inline USHORT ntohs(USHORT value) { return htons(value); }
inline ULONG htonl(ULONG value) { return __builtin_bswap32(value); }
inline ULONG ntohl(ULONG value) { return htonl(value); }

// Names and addresses.
TLM_NET_API int gethostname(char* name, int namelen);
/// The entry of a name, in storage of the calling thread valid until its next call.
TLM_NET_API HOSTENT* gethostbyname(const char* name);
TLM_NET_API HOSTENT* gethostbyaddr(const char* addr, int len, int type);
TLM_API int GetAddrInfoW(const WCHAR* pNodeName, const WCHAR* pServiceName, const ADDRINFOW* pHints,
                         PADDRINFOW* ppResult);
TLM_API void FreeAddrInfoW(PADDRINFOW pAddrInfo);
TLM_API int GetNameInfoW(const SOCKADDR* pSockaddr, int SockaddrLength, WCHAR* pNodeBuffer, DWORD NodeBufferSize,
                         WCHAR* pServiceBuffer, DWORD ServiceBufferSize, int Flags);
TLM_API int WSAStringToAddressW(LPWSTR AddressString, INT AddressFamily, LPWSAPROTOCOL_INFOW lpProtocolInfo,
                                LPSOCKADDR lpAddress, INT* lpAddressLength);
