// CIPAddress: resolution of address texts (cached per text), conversion of socket addresses to
// text, the network helpers (broadcast, sweep range, format checks, URL wrapping) and the echo.
// The name-service and ICMP functions are bound from the system's libraries at run time.
#include "CIPAddress.h"

#include <cstring>
#include <vector>

#include "Number.h"
#include "tlmwin/files.h"
#include "tlmwin/iphlpapi.h"
#include "tlmwin/kernel.h"
#include "tlmwin/winsock.h"

namespace {

constexpr WCHAR kPingPayload[] = u"Talmo Driver Ping";
constexpr int kPingPayloadSize = 17;
constexpr DWORD kPingReplySize = 165;
constexpr int kHostBufferSize = 1025;

// A system library by file name, from the system folder.
HMODULE LoadSystemLibrary(LPCWSTR name) {
  WCHAR folder[520] = {};
  if (!GetSystemDirectoryW(folder, 520)) return nullptr;
  CXString path;
  path.Format(u"%s\\%s", folder, name);
  return LoadLibraryW(path);
}

template <typename F>
F Bind(HMODULE module, char const* name) {
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The IPv4 address held in an IPv4-mapped IPv6 address.
ULONG EmbeddedV4(SOCKADDR_IN6 const& address) {
  ULONG value;
  std::memcpy(&value, address.sin6_addr.u.Byte + 12, 4);
  return value;
}

bool IsMapped(SOCKADDR_IN6 const& address) {
  static constexpr UCHAR kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return address.sin6_family == AF_INET6 && std::memcmp(address.sin6_addr.u.Byte, kPrefix, 12) == 0;
}

CXString DottedText(ULONG networkOrder) {
  UCHAR b[4];
  std::memcpy(b, &networkOrder, 4);
  CXString text;
  text.Format(u"%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

// The IPv4 value of an address object: its own, or the embedded one of a mapped address.
bool V4Value(CIPAddress& address, ULONG& value) {
  SOCKADDR* sa = address.GetSockAddr();
  if (!sa) return false;
  if (sa->sa_family == AF_INET) {
    value = reinterpret_cast<SOCKADDR_IN*>(sa)->sin_addr.S_un.S_addr;
    return true;
  }
  auto* sa6 = reinterpret_cast<SOCKADDR_IN6*>(sa);
  if (!IsMapped(*sa6)) return false;
  value = EmbeddedV4(*sa6);
  return true;
}

}  // namespace

CIPAddress::IP_VERSION CIPAddress::IP_VER = CIPAddress::IP_NOT_DETERMINED;
HMODULE CIPAddress::m_hWs2_32 = nullptr;
CIPAddress::GetAddrInfoWFn CIPAddress::m_pTlmGetAddrInfoW = nullptr;
CIPAddress::FreeAddrInfoWFn CIPAddress::m_pTlmFreeAddrInfoW = nullptr;
CIPAddress::GetNameInfoWFn CIPAddress::m_pTlmGetNameInfoW = nullptr;
HMODULE CIPAddress::m_hiphlpapi = nullptr;
HMODULE CIPAddress::m_hicmp = nullptr;
CIPAddress::IcmpSendEcho2Fn CIPAddress::m_pIcmpSendEcho2 = nullptr;
CIPAddress::Icmp6SendEcho2Fn CIPAddress::m_pIcmp6SendEcho2 = nullptr;
CIPAddress::IcmpCreateFileFn CIPAddress::m_pIcmpCreateFile = nullptr;
CIPAddress::IcmpCreateFileFn CIPAddress::m_pIcmp6CreateFile = nullptr;
CIPAddress::IcmpCloseHandleFn CIPAddress::m_pIcmpCloseHandle = nullptr;
std::map<CXString, CIPAddress, CIPAddress::TextLess> CIPAddress::m_CachedIPs;
CriticalResource CIPAddress::m_IPAddressResource(u"IPAddressResource");

CIPAddress::CIPAddress()
    : m_SockAddr{}, m_bSockAddrValid(false), m_bConvertedTextValid(FALSE), m_IPVersion(IP_NOT_DETERMINED) {}

CIPAddress::CIPAddress(CXString text, bool forceIPv4) : CIPAddress() { ConstructFromText(text, forceIPv4); }

CIPAddress::CIPAddress(CIPAddress const& other) : CIPAddress() { *this = other; }

CIPAddress& CIPAddress::operator=(CIPAddress const& other) {
  if (this == &other) return *this;
  m_Address = other.m_Address;
  m_SockAddr = other.m_SockAddr;
  m_bSockAddrValid = other.m_bSockAddrValid;
  m_ConvertedText = other.m_ConvertedText;
  // The copy works its text out again on demand.
  m_bConvertedTextValid = other.m_bSockAddrValid ? FALSE : other.m_bConvertedTextValid;
  m_IPVersion = other.m_IPVersion;
  return *this;
}

void CIPAddress::ConstructFromText(CXString text, bool forceIPv4) {
  OwnedCriticalResource hold(m_IPAddressResource, __FILE__, __LINE__);
  if (text.IsEmpty()) text = u"0";
  bool zero = text.Compare(u"0") == 0;
  if (zero && forceIPv4) text = u"0.0.0.0";
  auto cached = m_CachedIPs.find(text);
  if (cached != m_CachedIPs.end()) {
    *this = cached->second;
    return;
  }
  std::memset(&m_SockAddr, 0, sizeof m_SockAddr);
  LoadWinsock2Lib();
  if (IP_VER == IP_NOT_DETERMINED) {
    SOCKET probe = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    if (probe == INVALID_SOCKET) {
      IP_VER = IP_V4;
    } else {
      closesocket(probe);
      IP_VER = IP_V6;
    }
  }
  if (forceIPv4) {
    m_Address = text;
    m_IPVersion = IP_V4;
    GetSockAddr();
    return;
  }
  m_IPVersion = IP_VER == IP_V6 ? IP_V6 : IP_V4;
  m_Address = zero ? CXString(m_IPVersion == IP_V6 ? u"::" : u"0.0.0.0") : text;
  GetSockAddr();
  m_CachedIPs[text] = *this;  // a failed resolution is cached too
}

void CIPAddress::ResetLocked(CXString const& text) {
  m_Address = text.Compare(u"0") == 0 ? CXString(u"0.0.0.0") : text;
  m_bSockAddrValid = false;
  m_bConvertedTextValid = FALSE;
  GetSockAddr();
  m_CachedIPs[text] = *this;
}

void CIPAddress::Reset(CXString text) {
  OwnedCriticalResource hold(m_IPAddressResource, __FILE__, __LINE__);
  ResetLocked(text);
}

void CIPAddress::Reset(ULONG ipv4) {
  OwnedCriticalResource hold(m_IPAddressResource, __FILE__, __LINE__);
  ResetLocked(DottedText(htonl(ipv4)));
}

ADDRESS_FAMILY CIPAddress::StoredFamily() const { return m_SockAddr.sin6_family; }

SOCKADDR* CIPAddress::GetSockAddr() {
  auto* own = reinterpret_cast<SOCKADDR*>(&m_SockAddr);
  if (m_bSockAddrValid) return own;
  m_bSockAddrValid = true;
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  PADDRINFOW found = nullptr;
  if (m_IPVersion == IP_V6) {
    std::memset(&m_SockAddr, 0, sizeof m_SockAddr);
    m_SockAddr.sin6_family = AF_INET6;
    if (m_pTlmGetAddrInfoW && m_pTlmGetAddrInfoW(m_Address, u"0", &hints, &found) == 0 && found) {
      CXString numeric = ConvertAddress(found->ai_addr, NI_NUMERICHOST);
      int family = found->ai_family;
      if (m_pTlmFreeAddrInfoW) m_pTlmFreeAddrInfoW(found);
      if (!numeric.IsEmpty()) {
        m_Address = numeric;
        m_SockAddr.sin6_family = static_cast<ADDRESS_FAMILY>(family);
        if (family == AF_INET) m_IPVersion = IP_V4;
        INT length = sizeof m_SockAddr;
        CXString copy = m_Address;
        if (WSAStringToAddressW(copy.GetBuffer(0), family, nullptr, own, &length) == 0) return own;
      }
    }
  } else {
    std::memset(&m_SockAddr, 0, sizeof(SOCKADDR_IN));
    m_SockAddr.sin6_family = AF_INET;
    // An IPv4 resolution asks for IPv4 results only: the first answer for a name of both
    // families is often its IPv6 address, which this object could not hold.
    hints.ai_family = AF_INET;
    CXString numeric;
    if (m_pTlmGetAddrInfoW && m_pTlmGetAddrInfoW(m_Address, u"0", &hints, &found) == 0 && found) {
      numeric = ConvertAddress(found->ai_addr, NI_NUMERICHOST);
      if (m_pTlmFreeAddrInfoW) m_pTlmFreeAddrInfoW(found);
    } else {
      std::vector<char> ansi = m_Address.GetAsMultiByte();
      if (ansi.size() > 640) ansi.resize(640), ansi.back() = 0;
      if (HOSTENT* host = gethostbyname(ansi.data()); host && host->h_addr_list && host->h_addr_list[0]) {
        ULONG value;
        std::memcpy(&value, host->h_addr_list[0], 4);
        numeric = DottedText(value);
      }
    }
    if (!numeric.IsEmpty()) m_Address = numeric;
    INT length = sizeof(SOCKADDR_IN);
    CXString copy = m_Address;
    if (WSAStringToAddressW(copy.GetBuffer(0), AF_INET, nullptr, own, &length) == 0) return own;
  }
  m_bSockAddrValid = false;
  return nullptr;
}

void CIPAddress::SetSockAddr(SOCKADDR const* address, bool updateText) {
  if (!address) return;
  std::memset(&m_SockAddr, 0, sizeof m_SockAddr);
  std::memcpy(&m_SockAddr, address, address->sa_family == AF_INET6 ? sizeof(SOCKADDR_IN6) : sizeof(SOCKADDR_IN));
  m_bSockAddrValid = true;
  m_bConvertedTextValid = FALSE;
  if (updateText) m_Address = ConvertAddress(address, NI_NUMERICHOST);
}

CXString CIPAddress::ConvertAddress(SOCKADDR const* address, int flags) {
  if (!address) return CXString();
  LoadWinsock2Lib();
  WCHAR host[kHostBufferSize] = {};
  auto fallback = [&](ULONG v4) -> CXString {
    if (flags == NI_NUMERICHOST) return DottedText(v4);
    HOSTENT* entry = gethostbyaddr(reinterpret_cast<char const*>(&v4), 4, AF_INET);
    return entry && entry->h_name ? CXString(entry->h_name) : CXString();
  };
  if (address->sa_family == AF_INET6) {
    auto const* sa6 = reinterpret_cast<SOCKADDR_IN6 const*>(address);
    if (m_pTlmGetNameInfoW && m_pTlmGetNameInfoW(address, sizeof(SOCKADDR_IN6), host, kHostBufferSize, nullptr, 0,
                                                 flags) == 0)
      return CXString(host);
    return IsMapped(*sa6) ? fallback(EmbeddedV4(*sa6)) : CXString();
  }
  if (address->sa_family == AF_INET) {
    if (!m_pTlmGetNameInfoW) return fallback(reinterpret_cast<SOCKADDR_IN const*>(address)->sin_addr.S_un.S_addr);
    if (m_pTlmGetNameInfoW(address, sizeof(SOCKADDR_IN), host, kHostBufferSize, nullptr, 0, flags) == 0)
      return CXString(host);
  }
  return CXString();
}

CXString CIPAddress::GetAddrStr(SOCKADDR const* address, int flags) {
  if (m_bConvertedTextValid) return m_ConvertedText;
  if (address) return ConvertAddress(address, flags);
  SOCKADDR* own = GetSockAddr();
  if (!own) return CXString();
  m_bConvertedTextValid = TRUE;
  CXString text = ConvertAddress(own, flags);
  // Only a text that was found is handed out again; a failed lookup is tried anew next time.
  if (text.IsEmpty())
    m_bConvertedTextValid = FALSE;
  else
    m_ConvertedText = text;
  return text;
}

void CIPAddress::SetPortW(USHORT port) {
  if (StoredFamily() == AF_INET || StoredFamily() == AF_INET6) m_SockAddr.sin6_port = htons(port);
}

USHORT CIPAddress::GetPort() const {
  return StoredFamily() == AF_INET || StoredFamily() == AF_INET6 ? ntohs(m_SockAddr.sin6_port) : 0;
}

int CIPAddress::GetAddresFamily() const { return m_IPVersion == IP_V6 ? AF_INET6 : AF_INET; }
int CIPAddress::GetSizeOfSockAddr() const {
  return m_IPVersion == IP_V6 ? static_cast<int>(sizeof(SOCKADDR_IN6)) : static_cast<int>(sizeof(SOCKADDR_IN));
}

bool CIPAddress::IsV4Mapped() const { return IsMapped(m_SockAddr); }

void CIPAddress::ConvertToV4MappedAddressIfNeeded(SOCKADDR* address) {
  if (!address || address->sa_family != AF_INET) return;
  SOCKADDR_IN v4;
  std::memcpy(&v4, address, sizeof v4);
  SOCKADDR_IN6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = v4.sin_port;
  v6.sin6_addr.u.Byte[10] = 0xFF;
  v6.sin6_addr.u.Byte[11] = 0xFF;
  std::memcpy(v6.sin6_addr.u.Byte + 12, &v4.sin_addr, 4);
  std::memcpy(address, &v6, sizeof v6);
}

ULONG CIPAddress::GetLong() { return GetLong(GetAddrStr(nullptr, NI_NUMERICHOST)); }

ULONG CIPAddress::GetLong(CXString text) {
  if (text.IsEmpty()) return 0;
  CIPAddress address(text, false);
  ULONG value = 0;
  return V4Value(address, value) ? value : 0;
}

CXString CIPAddress::CreateBroadcastOrMulticast(CXString address, CXString mask) {
  if (address.IsEmpty()) return CXString();
  CIPAddress host(address, false);
  if (host.GetIPVer() == IP_V6 && mask.IsEmpty()) mask = u"0";
  if (mask.IsEmpty()) return CXString();
  CIPAddress net(mask, false);
  if (host.GetIPVer() == IP_V6) {
    ULONG a = 0, m = 0;
    if (host.GetSockAddr() && net.GetSockAddr() && host.IsV4Mapped() && net.IsV4Mapped() && V4Value(host, a) &&
        V4Value(net, m))
      return DottedText(a | ~m);
    return CXString(u"ff02::1");
  }
  SOCKADDR* a = host.GetSockAddr();
  SOCKADDR* m = net.GetSockAddr();
  if (host.GetIPVer() == IP_V4 && net.GetIPVer() == IP_V4 && a && m && a->sa_family == AF_INET &&
      m->sa_family == AF_INET)
    return DottedText(reinterpret_cast<SOCKADDR_IN*>(a)->sin_addr.S_un.S_addr |
                      ~reinterpret_cast<SOCKADDR_IN*>(m)->sin_addr.S_un.S_addr);
  return CXString();
}

bool CIPAddress::GetBroadcastSweepRange(CXString address, CXString mask, ULONG& first, ULONG& last) {
  if (address.IsEmpty() || mask.IsEmpty()) return false;
  CIPAddress host(address, false), net(mask, false);
  if (host.GetIPVer() == IP_V6 || net.GetIPVer() == IP_V6) return false;
  ULONG a = GetLong(address), m = GetLong(mask);
  first = a & m;
  last = a | ~m;
  // Only the last octet (the highest byte of the network-order value) moves; no carry.
  auto* f = reinterpret_cast<UCHAR*>(&first);
  auto* l = reinterpret_cast<UCHAR*>(&last);
  f[3] = static_cast<UCHAR>(f[3] + 1);
  l[3] = static_cast<UCHAR>(l[3] - 1);
  return true;
}

CXString CIPAddress::ConvertSockaddrToStr(SOCKADDR const* address, int flags) { return ConvertAddress(address, flags); }

void CIPAddress::LoadWinsock2Lib() {
  if (m_hWs2_32) return;
  m_hWs2_32 = LoadSystemLibrary(u"Ws2_32.dll");
  if (!m_hWs2_32) {
    IP_VER = IP_V4;
    return;
  }
  m_pTlmGetAddrInfoW = Bind<GetAddrInfoWFn>(m_hWs2_32, "GetAddrInfoW");
  m_pTlmFreeAddrInfoW = Bind<FreeAddrInfoWFn>(m_hWs2_32, "FreeAddrInfoW");
  m_pTlmGetNameInfoW = Bind<GetNameInfoWFn>(m_hWs2_32, "GetNameInfoW");
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

bool CIPAddress::InitPingDLLs() {
  OwnedCriticalResource hold(m_IPAddressResource, __FILE__, __LINE__);
  if (m_pIcmpSendEcho2) return true;
  auto bindAll = [](HMODULE module) {
    m_pIcmpSendEcho2 = Bind<IcmpSendEcho2Fn>(module, "IcmpSendEcho2");
    m_pIcmp6SendEcho2 = Bind<Icmp6SendEcho2Fn>(module, "Icmp6SendEcho2");
    m_pIcmpCreateFile = Bind<IcmpCreateFileFn>(module, "IcmpCreateFile");
    m_pIcmp6CreateFile = Bind<IcmpCreateFileFn>(module, "Icmp6CreateFile");
    m_pIcmpCloseHandle = Bind<IcmpCloseHandleFn>(module, "IcmpCloseHandle");
  };
  if (!m_hiphlpapi) m_hiphlpapi = LoadSystemLibrary(u"iphlpapi.dll");
  bindAll(m_hiphlpapi);
  if (!m_pIcmpSendEcho2 && !m_pIcmp6SendEcho2) {
    if (!m_hicmp) m_hicmp = LoadSystemLibrary(u"icmp.dll");
    bindAll(m_hicmp);
  }
  return m_pIcmpSendEcho2 || m_pIcmpCreateFile || m_pIcmpCloseHandle;
}

CXString CIPAddress::GetSingleIPv4HostInterface() {
  LoadWinsock2Lib();
  char name[255] = {};
  if (gethostname(name, sizeof name) != 0) return CXString();
  ULONG size = sizeof(IP_ADAPTER_INFO);
  std::vector<unsigned char> buffer(size);
  ULONG rc = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    buffer.resize(size);
    rc = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
  }
  if (rc != ERROR_SUCCESS) return CXString();
  return CXString(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data())->IpAddressList.IpAddress.String);
}

bool CIPAddress::ValidateIPFormat(CXString text, IP_VERSION version, bool allowZeroLastOctet) {
  if (text.IsEmpty()) return false;
  if (version != IP_V4) return CIPAddress(text, false).GetSockAddr() != nullptr;
  std::vector<CXString> parts;
  int start = 0;
  for (;;) {
    int dot = text.Find(u'.', start);
    parts.push_back(dot < 0 ? text.Mid(start) : text.Mid(start, dot - start));
    if (dot < 0) break;
    start = dot + 1;
  }
  if (parts.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (parts[i].IsEmpty()) return false;
    LONG value = Number(parts[i]).GetIntValue(0.5);
    LONG low = (i == 1 || i == 2 || (i == 3 && allowZeroLastOctet)) ? 0 : 1;
    if (value < low || value > 255) return false;
  }
  return true;
}

bool CIPAddress::WrapIPv6URLIfNeeded(CXString* url) {
  if (!url || url->IsEmpty()) return false;
  CXString lower = *url;
  lower.MakeLower();
  int start = lower.Find(u"http://") >= 0 ? 7 : lower.Find(u"https://") >= 0 ? 8 : 0;
  int end = lower.Find(u'/', start);
  if (end < 0) end = lower.GetLength();
  if (end <= start) return false;
  CXString host = url->Mid(start, end - start);
  // Only an IPv6 address has a colon in it: other hosts need no address parsed (nor the socket
  // library loaded for it).
  if (host.Find(u':') < 0) return false;
  CIPAddress address(host, false);
  if (address.GetIPVer() != IP_V6) return false;
  if (address.GetAddrStr(nullptr, NI_NUMERICHOST).CompareNoCase(host) != 0) return false;
  CXString bracketed = u"[" + host + u"]";
  bracketed.Replace(u"%", u"%25");
  url->Replace(host, bracketed);
  return true;
}

bool CIPAddress::ConvertIPAddressToDNS(CXString address, CXString& name) {
  if (!ValidateIPFormat(address, IP_NOT_DETERMINED, false)) return false;
  CIPAddress ip(address, false);
  name = ip.GetAddrStr(nullptr, NI_NAMEREQD);
  return !name.IsEmpty();
}

bool CIPAddress::ConvertDNSToIPAddress(CXString name, CXString& address) {
  if (name.IsEmpty()) return false;
  CIPAddress ip(name, true);
  address = ip.GetAddrStr(nullptr, NI_NUMERICHOST);
  return !address.IsEmpty();
}

bool CIPAddress::Ping(unsigned long timeoutMs, int attempts) {
  if (!InitPingDLLs()) return false;
  SOCKADDR* target = GetSockAddr();
  if (!target) return false;
  char payload[kPingPayloadSize];
  for (int i = 0; i < kPingPayloadSize; ++i) payload[i] = static_cast<char>(kPingPayload[i]);
  unsigned char reply[kPingReplySize];
  DWORD timeout = static_cast<DWORD>(timeoutMs);
  bool reached = false;
  if (target->sa_family == AF_INET6) {
    if (!m_pIcmp6CreateFile || !m_pIcmp6SendEcho2) return false;
    HANDLE handle = m_pIcmp6CreateFile();
    if (handle == INVALID_HANDLE_VALUE || !handle) return false;
    SOCKADDR_IN6 source{};
    source.sin6_family = AF_INET6;
    IP_OPTION_INFORMATION options{};
    options.Ttl = 255;
    for (int i = 0; i < attempts && !reached; ++i) {
      DWORD count = m_pIcmp6SendEcho2(handle, nullptr, nullptr, nullptr, &source,
                                      reinterpret_cast<SOCKADDR_IN6*>(target), payload, kPingPayloadSize, &options,
                                      reply, kPingReplySize, timeout);
      reached = count != 0 || GetLastError() == ERROR_ACCESS_DENIED;
    }
    if (m_pIcmpCloseHandle) m_pIcmpCloseHandle(handle);
    return reached;
  }
  if (!m_pIcmpCreateFile || !m_pIcmpSendEcho2) return false;
  HANDLE handle = m_pIcmpCreateFile();
  if (handle == INVALID_HANDLE_VALUE || !handle) return false;
  IPAddr destination = reinterpret_cast<SOCKADDR_IN*>(target)->sin_addr.S_un.S_addr;
  for (int i = 0; i < attempts && !reached; ++i) {
    DWORD count = m_pIcmpSendEcho2(handle, nullptr, nullptr, nullptr, destination, payload, kPingPayloadSize, nullptr,
                                   reply, kPingReplySize, timeout);
    if (count)
      reached = reinterpret_cast<ICMP_ECHO_REPLY*>(reply)->Address == destination;
    else
      reached = GetLastError() == ERROR_ACCESS_DENIED;
  }
  if (m_pIcmpCloseHandle) m_pIcmpCloseHandle(handle);
  return reached;
}
