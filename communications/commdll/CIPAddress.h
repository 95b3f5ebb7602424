// CIPAddress: one IPv4 or IPv6 address of the network library, from text to socket address and
// back, with the process-wide cache of resolved texts and the static address helpers.
#pragma once

#include <map>

#include "CXString.h"
#include "CriticalResource.h"
#include "tlmwin/types.h"
#include "tlmwin/winsocktypes.h"

struct IP_OPTION_INFORMATION;

/// An address resolved from a text (dotted IPv4, IPv6 or a host name), with a port.
class CIPAddress {
 public:
  enum IP_VERSION { IP_NOT_DETERMINED = 0, IP_V4 = 1, IP_V6 = 2 };

  CIPAddress();
  /// Resolves `text` (through the cache); `forceIPv4` resolves it as IPv4 only, uncached.
  CIPAddress(CXString text, bool forceIPv4);
  CIPAddress(CIPAddress const& other);
  CIPAddress& operator=(CIPAddress const& other);

  /// Resolves the object anew from `text`, replacing the cache entry of the text.
  void Reset(CXString text);
  /// The same for an IPv4 number in host byte order.
  void Reset(ULONG ipv4);

  /// The socket address, resolved on first use; null when the text does not resolve.
  SOCKADDR* GetSockAddr();
  /// Takes a caller's socket address (28 bytes for IPv6, else 16); `updateText` makes its
  /// numeric text the address text.
  void SetSockAddr(SOCKADDR const* address, bool updateText);
  /// The text of `address`, or of the object's own when null (remembered once found), by the
  /// name-information flags (2 numeric host, 4 name required).
  CXString GetAddrStr(SOCKADDR const* address, int flags);
  /// The port, in host byte order; only for a stored IPv4 or IPv6 family.
  void SetPortW(USHORT port);
  USHORT GetPort() const;
  int GetAddresFamily() const;
  int GetSizeOfSockAddr() const;
  IP_VERSION GetIPVer() const { return m_IPVersion; }
  /// An IPv4-mapped IPv6 address (::ffff:a.b.c.d).
  bool IsV4Mapped() const;
  /// The IPv4 address of the object's own numeric text, network byte order.
  ULONG GetLong();
  /// Sends up to `attempts` echoes, each waiting `timeoutMs`; true on a reply (or a denied echo).
  bool Ping(unsigned long timeoutMs, int attempts);

  /// Rewrites an IPv4 socket address in place (28 bytes given) as its IPv4-mapped IPv6 form.
  static void ConvertToV4MappedAddressIfNeeded(SOCKADDR* address);
  /// The IPv4 address of a text in network byte order (the embedded one of a mapped address);
  /// 0 when it has none.
  static ULONG GetLong(CXString text);
  /// The directed broadcast of an IPv4 network, or the all-nodes multicast "ff02::1" for IPv6.
  static CXString CreateBroadcastOrMulticast(CXString address, CXString mask);
  /// The first and last host addresses of an IPv4 subnet (network byte order).
  static bool GetBroadcastSweepRange(CXString address, CXString mask, ULONG& first, ULONG& last);
  static CXString ConvertSockaddrToStr(SOCKADDR const* address, int flags);
  static void LoadWinsock2Lib();
  static bool InitPingDLLs();
  /// The computer's first IPv4 address; empty when there is none.
  static CXString GetSingleIPv4HostInterface();
  /// Whether `text` is an address of the version (0: any resolvable text).
  static bool ValidateIPFormat(CXString text, IP_VERSION version, bool allowZeroLastOctet);
  /// Puts a numeric IPv6 host of the URL in square brackets (zone index as "%25").
  static bool WrapIPv6URLIfNeeded(CXString* url);
  static bool ConvertIPAddressToDNS(CXString address, CXString& name);
  static bool ConvertDNSToIPAddress(CXString name, CXString& address);

  /// What the computer supports: 0 until probed, 1 IPv4 only, 2 IPv6 too.
  static IP_VERSION IP_VER;

 private:
  struct TextLess {
    bool operator()(CXString const& a, CXString const& b) const { return a.Compare(b) < 0; }
  };
  using GetAddrInfoWFn = int (*)(const WCHAR*, const WCHAR*, const ADDRINFOW*, PADDRINFOW*);
  using FreeAddrInfoWFn = void (*)(PADDRINFOW);
  using GetNameInfoWFn = int (*)(const SOCKADDR*, int, WCHAR*, DWORD, WCHAR*, DWORD, int);
  using IcmpCreateFileFn = HANDLE (*)();
  using IcmpCloseHandleFn = BOOL (*)(HANDLE);
  using IcmpSendEcho2Fn = DWORD (*)(HANDLE, HANDLE, void*, PVOID, IPAddr, LPVOID, WORD, IP_OPTION_INFORMATION*,
                                    LPVOID, DWORD, DWORD);
  using Icmp6SendEcho2Fn = DWORD (*)(HANDLE, HANDLE, void*, PVOID, SOCKADDR_IN6*, SOCKADDR_IN6*, LPVOID, WORD,
                                     IP_OPTION_INFORMATION*, LPVOID, DWORD, DWORD);

  void ConstructFromText(CXString text, bool forceIPv4);
  void ResetLocked(CXString const& text);
  /// The name of a socket address without the remembered text.
  static CXString ConvertAddress(SOCKADDR const* address, int flags);
  /// The family stored in the socket address.
  ADDRESS_FAMILY StoredFamily() const;

  CXString m_Address;
  SOCKADDR_IN6 m_SockAddr;
  bool m_bSockAddrValid;
  CXString m_ConvertedText;
  BOOL m_bConvertedTextValid;
  IP_VERSION m_IPVersion;

  static HMODULE m_hWs2_32;
  static GetAddrInfoWFn m_pTlmGetAddrInfoW;
  static FreeAddrInfoWFn m_pTlmFreeAddrInfoW;
  static GetNameInfoWFn m_pTlmGetNameInfoW;
  static HMODULE m_hiphlpapi;
  static HMODULE m_hicmp;
  static IcmpSendEcho2Fn m_pIcmpSendEcho2;
  static Icmp6SendEcho2Fn m_pIcmp6SendEcho2;
  static IcmpCreateFileFn m_pIcmpCreateFile;
  static IcmpCreateFileFn m_pIcmp6CreateFile;
  static IcmpCloseHandleFn m_pIcmpCloseHandle;
  static std::map<CXString, CIPAddress, TextLess> m_CachedIPs;
  static CriticalResource m_IPAddressResource;
};
