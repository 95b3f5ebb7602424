// The Winsock name service: GetAddrInfoW, GetNameInfoW, WSAStringToAddressW and the old
// gethostbyname, gethostbyaddr and gethostname, over the C library's resolver.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "net/PosixNet.h"
#include "net/Startup.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winsock.h"

namespace {

bool Started() { return tlm::platform::net::WinsockStarted(); }

// One result of GetAddrInfoW: the record, its socket address and its canonical name in one block.
struct AddrInfoBlock {
  ADDRINFOW info;
  SOCKADDR_STORAGE address;
};

// The calling thread's HOSTENT of gethostbyname/gethostbyaddr and the storage it points into.
struct ThreadHostEnt {
  HOSTENT entry{};
  std::string name;
  std::vector<std::string> aliases;
  std::vector<char*> aliasPointers;
  std::vector<std::vector<unsigned char>> addresses;
  std::vector<char*> addressPointers;

  HOSTENT* Fill(const tlm::platform::net::HostEntry& from) {
    name = from.name;
    aliases = from.aliases;
    addresses = from.addresses;
    aliasPointers.clear();
    for (auto& alias : aliases) aliasPointers.push_back(alias.data());
    aliasPointers.push_back(nullptr);
    addressPointers.clear();
    for (auto& address : addresses) addressPointers.push_back(reinterpret_cast<char*>(address.data()));
    addressPointers.push_back(nullptr);
    entry.h_name = name.data();
    entry.h_aliases = aliasPointers.data();
    entry.h_addrtype = AF_INET;
    entry.h_length = 4;
    entry.h_addr_list = addressPointers.data();
    return &entry;
  }
};

thread_local ThreadHostEnt t_hostEnt;

// Copies a text into a caller's UTF-16 buffer; false when it does not fit.
bool CopyText(const std::string& text, WCHAR* buffer, DWORD size) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(text);
  if (wide.size() + 1 > size) return false;
  std::memcpy(buffer, wide.data(), wide.size() * sizeof(WCHAR));
  buffer[wide.size()] = 0;
  return true;
}

}  // namespace

int GetAddrInfoW(const WCHAR* pNodeName, const WCHAR* pServiceName, const ADDRINFOW* pHints, PADDRINFOW* ppResult) {
  if (ppResult) *ppResult = nullptr;
  if (!Started()) return WSANOTINITIALISED;
  if (!ppResult || (!pNodeName && !pServiceName)) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return WSAHOST_NOT_FOUND;
  }
  std::string node = pNodeName ? tlm::platform::Utf16ToUtf8(pNodeName) : std::string();
  std::string service = pServiceName ? tlm::platform::Utf16ToUtf8(pServiceName) : std::string();
  std::vector<tlm::platform::net::ResolvedAddress> found;
  int rc = tlm::platform::net::Resolve(pNodeName ? node.c_str() : nullptr, pServiceName ? service.c_str() : nullptr,
                                       pHints ? pHints->ai_flags : 0, pHints ? pHints->ai_family : AF_UNSPEC,
                                       pHints ? pHints->ai_socktype : 0, pHints ? pHints->ai_protocol : 0, found);
  if (rc != 0) {
    WSASetLastError(rc);
    return rc;
  }
  ADDRINFOW* head = nullptr;
  ADDRINFOW** tail = &head;
  for (const auto& entry : found) {
    auto* block = new (std::nothrow) AddrInfoBlock{};
    if (!block) {
      FreeAddrInfoW(head);
      WSASetLastError(WSA_NOT_ENOUGH_MEMORY);
      return WSA_NOT_ENOUGH_MEMORY;
    }
    std::memcpy(&block->address, entry.address.data(), entry.address.size());
    block->info.ai_family = entry.family;
    block->info.ai_socktype = entry.socketType;
    block->info.ai_protocol = entry.protocol;
    block->info.ai_addrlen = entry.address.size();
    block->info.ai_addr = reinterpret_cast<SOCKADDR*>(&block->address);
    if (!entry.canonicalName.empty() && !head) {
      std::u16string wide = tlm::platform::Utf8ToUtf16(entry.canonicalName);
      block->info.ai_canonname = new WCHAR[wide.size() + 1];
      std::memcpy(block->info.ai_canonname, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    }
    *tail = &block->info;
    tail = &block->info.ai_next;
  }
  *ppResult = head;
  return 0;
}

void FreeAddrInfoW(PADDRINFOW pAddrInfo) {
  while (pAddrInfo) {
    ADDRINFOW* next = pAddrInfo->ai_next;
    delete[] pAddrInfo->ai_canonname;
    delete reinterpret_cast<AddrInfoBlock*>(pAddrInfo);  // the record opens its block
    pAddrInfo = next;
  }
}

int GetNameInfoW(const SOCKADDR* pSockaddr, int SockaddrLength, WCHAR* pNodeBuffer, DWORD NodeBufferSize,
                 WCHAR* pServiceBuffer, DWORD ServiceBufferSize, int Flags) {
  if (!Started()) return WSANOTINITIALISED;
  bool wantHost = pNodeBuffer && NodeBufferSize;
  bool wantService = pServiceBuffer && ServiceBufferSize;
  if (!pSockaddr || (!wantHost && !wantService)) {
    WSASetLastError(WSAEFAULT);
    return WSAEFAULT;
  }
  std::string host, service;
  int rc = tlm::platform::net::NameOfAddress(pSockaddr, SockaddrLength, Flags, wantHost ? &host : nullptr,
                                             wantService ? &service : nullptr);
  if (rc == 0 && ((wantHost && !CopyText(host, pNodeBuffer, NodeBufferSize)) ||
                  (wantService && !CopyText(service, pServiceBuffer, ServiceBufferSize))))
    rc = WSAEFAULT;
  if (rc != 0) WSASetLastError(rc);
  return rc;
}

int WSAStringToAddressW(LPWSTR AddressString, INT AddressFamily, LPWSAPROTOCOL_INFOW, LPSOCKADDR lpAddress,
                        INT* lpAddressLength) {
  if (!Started()) return SOCKET_ERROR;
  if (!AddressString || !lpAddressLength) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::vector<unsigned char> address;
  if (!tlm::platform::net::ParseNumericAddress(tlm::platform::Utf16ToUtf8(AddressString), AddressFamily, address)) {
    WSASetLastError(AddressFamily == AF_INET || AddressFamily == AF_INET6 ? WSAEINVAL : WSAEAFNOSUPPORT);
    return SOCKET_ERROR;
  }
  if (!lpAddress || *lpAddressLength < static_cast<int>(address.size())) {
    *lpAddressLength = static_cast<int>(address.size());
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::memcpy(lpAddress, address.data(), address.size());
  *lpAddressLength = static_cast<int>(address.size());
  return 0;
}

HOSTENT* gethostbyname(const char* name) {
  if (!Started()) return nullptr;
  tlm::platform::net::HostEntry entry;
  int rc = tlm::platform::net::HostByName(name, entry);
  if (rc != 0) {
    WSASetLastError(rc);
    return nullptr;
  }
  return t_hostEnt.Fill(entry);
}

HOSTENT* gethostbyaddr(const char* addr, int len, int type) {
  if (!Started()) return nullptr;
  if (type != AF_INET) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  tlm::platform::net::HostEntry entry;
  int rc = tlm::platform::net::HostByAddress(reinterpret_cast<const unsigned char*>(addr), len, entry);
  if (rc != 0) {
    WSASetLastError(rc);
    return nullptr;
  }
  return t_hostEnt.Fill(entry);
}

int gethostname(char* name, int namelen) {
  if (!Started()) return SOCKET_ERROR;
  int error = 0;
  if (tlm::platform::net::HostName(name, namelen, error) != 0) {
    WSASetLastError(error);
    return SOCKET_ERROR;
  }
  return 0;
}
