// IP Helper and ICMP echo: GetAdaptersInfo over getifaddrs, the echo calls over ping sockets
// (raw sockets where the process may).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "net/PosixNet.h"
#include "tlmwin/iphlpapi.h"

namespace {

// The state behind an echo handle: the family it was made for.
struct EchoHandle {
  static constexpr std::uint32_t kMagic = 0x49434D50;  // "ICMP"
  std::uint32_t magic = kMagic;
  int family;
};

EchoHandle* EchoOf(HANDLE handle) {
  auto* echo = static_cast<EchoHandle*>(handle);
  if (!echo || handle == INVALID_HANDLE_VALUE || echo->magic != EchoHandle::kMagic) return nullptr;
  return echo;
}

// A process that may not send echoes still gets a handle; its echoes answer ERROR_ACCESS_DENIED.
HANDLE CreateEcho(int family) {
  auto* echo = new (std::nothrow) EchoHandle{EchoHandle::kMagic, family};
  if (!echo) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return echo;
}

void CopyString(char (&to)[16], const std::string& from) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

}  // namespace

ULONG GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer) {
  if (!SizePointer) return ERROR_INVALID_PARAMETER;
  std::vector<tlm::platform::net::Adapter> adapters;
  if (!tlm::platform::net::ListAdapters(adapters)) return ERROR_NOT_SUPPORTED;
  std::vector<const tlm::platform::net::Adapter*> listed;
  std::size_t extraAddresses = 0;
  for (const auto& adapter : adapters) {
    if (adapter.loopback) continue;  // Windows does not list the loopback adapter
    listed.push_back(&adapter);
    if (adapter.ipv4.size() > 1) extraAddresses += adapter.ipv4.size() - 1;
  }
  if (listed.empty()) return ERROR_NO_DATA;
  std::size_t needed = listed.size() * sizeof(IP_ADAPTER_INFO) + extraAddresses * sizeof(IP_ADDR_STRING);
  if (!AdapterInfo || *SizePointer < needed) {
    *SizePointer = static_cast<ULONG>(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(AdapterInfo, 0, needed);
  auto* extra = reinterpret_cast<IP_ADDR_STRING*>(AdapterInfo + listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const auto& from = *listed[i];
    IP_ADAPTER_INFO& to = AdapterInfo[i];
    to.Next = i + 1 < listed.size() ? &AdapterInfo[i + 1] : nullptr;
    to.ComboIndex = from.index;
    to.Index = from.index;
    std::strncpy(to.AdapterName, from.name.c_str(), sizeof to.AdapterName - 1);
    std::strncpy(to.Description, from.name.c_str(), sizeof to.Description - 1);
    to.AddressLength = static_cast<UINT>(from.hardwareAddress.size());
    if (!from.hardwareAddress.empty())
      std::memcpy(to.Address, from.hardwareAddress.data(), from.hardwareAddress.size());
    to.Type = from.hardwareAddress.size() == 6 ? MIB_IF_TYPE_ETHERNET : MIB_IF_TYPE_OTHER;
    CopyString(to.IpAddressList.IpAddress.String, from.ipv4.empty() ? "0.0.0.0" : from.ipv4[0].first);
    CopyString(to.IpAddressList.IpMask.String, from.ipv4.empty() ? "0.0.0.0" : from.ipv4[0].second);
    IP_ADDR_STRING* last = &to.IpAddressList;
    for (std::size_t a = 1; a < from.ipv4.size(); ++a) {
      IP_ADDR_STRING* next = extra++;
      CopyString(next->IpAddress.String, from.ipv4[a].first);
      CopyString(next->IpMask.String, from.ipv4[a].second);
      last->Next = next;
      last = next;
    }
    CopyString(to.GatewayList.IpAddress.String, "0.0.0.0");
    CopyString(to.GatewayList.IpMask.String, "0.0.0.0");
    CopyString(to.DhcpServer.IpAddress.String, "0.0.0.0");
    CopyString(to.DhcpServer.IpMask.String, "0.0.0.0");
  }
  return ERROR_SUCCESS;
}

HANDLE IcmpCreateFile() { return CreateEcho(AF_INET); }
HANDLE Icmp6CreateFile() { return CreateEcho(AF_INET6); }

BOOL IcmpCloseHandle(HANDLE IcmpHandle) {
  EchoHandle* echo = EchoOf(IcmpHandle);
  if (!echo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  echo->magic = 0;
  delete echo;
  return TRUE;
}

DWORD IcmpSendEcho2(HANDLE IcmpHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine, PVOID, IPAddr DestinationAddress,
                    LPVOID RequestData, WORD RequestSize, PIP_OPTION_INFORMATION RequestOptions, LPVOID ReplyBuffer,
                    DWORD ReplySize, DWORD Timeout) {
  EchoHandle* echo = EchoOf(IcmpHandle);
  if (!echo || echo->family != AF_INET) return SetLastError(ERROR_INVALID_HANDLE), 0;
  if (Event || ApcRoutine) return SetLastError(ERROR_NOT_SUPPORTED), 0;
  if (!ReplyBuffer || ReplySize < sizeof(ICMP_ECHO_REPLY) + RequestSize + 8u || (RequestSize && !RequestData))
    return SetLastError(ERROR_INSUFFICIENT_BUFFER), 0;
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  to.sin_addr.S_un.S_addr = DestinationAddress;
  tlm::platform::net::EchoResult result;
  int rc = tlm::platform::net::Echo(&to, sizeof to, RequestData, RequestSize, RequestOptions ? RequestOptions->Ttl : 128,
                                    static_cast<int>(Timeout > 0x7FFFFFFF ? 0x7FFFFFFF : Timeout), result);
  auto* reply = static_cast<ICMP_ECHO_REPLY*>(ReplyBuffer);
  std::memset(reply, 0, sizeof *reply);
  reply->Address = DestinationAddress;
  if (rc != 0) {
    reply->Status = rc == ERROR_ACCESS_DENIED ? IP_GENERAL_FAILURE : static_cast<ULONG>(rc);
    SetLastError(static_cast<DWORD>(rc));
    return 0;
  }
  SOCKADDR_IN from{};
  std::memcpy(&from, result.from.data(), std::min(result.from.size(), sizeof from));
  reply->Address = from.sin_addr.S_un.S_addr;
  reply->Status = IP_SUCCESS;
  reply->RoundTripTime = result.roundTripMs;
  std::size_t size = std::min<std::size_t>(result.data.size(), RequestSize);
  reply->DataSize = static_cast<USHORT>(size);
  reply->Data = reply + 1;
  std::memcpy(reply + 1, result.data.data(), size);
  reply->Options.Ttl = static_cast<UCHAR>(result.ttl);
  return 1;
}

DWORD Icmp6SendEcho2(HANDLE IcmpHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine, PVOID, SOCKADDR_IN6*,
                     SOCKADDR_IN6* DestinationAddress, LPVOID RequestData, WORD RequestSize,
                     PIP_OPTION_INFORMATION RequestOptions, LPVOID ReplyBuffer, DWORD ReplySize, DWORD Timeout) {
  EchoHandle* echo = EchoOf(IcmpHandle);
  if (!echo || echo->family != AF_INET6) return SetLastError(ERROR_INVALID_HANDLE), 0;
  if (Event || ApcRoutine) return SetLastError(ERROR_NOT_SUPPORTED), 0;
  if (!DestinationAddress) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  if (!ReplyBuffer || ReplySize < sizeof(ICMPV6_ECHO_REPLY) + RequestSize + 8u || (RequestSize && !RequestData))
    return SetLastError(ERROR_INSUFFICIENT_BUFFER), 0;
  tlm::platform::net::EchoResult result;
  int rc = tlm::platform::net::Echo(DestinationAddress, sizeof *DestinationAddress, RequestData, RequestSize,
                                    RequestOptions ? RequestOptions->Ttl : 128,
                                    static_cast<int>(Timeout > 0x7FFFFFFF ? 0x7FFFFFFF : Timeout), result);
  auto* reply = static_cast<ICMPV6_ECHO_REPLY*>(ReplyBuffer);
  std::memset(reply, 0, sizeof *reply);
  if (rc != 0) {
    reply->Status = rc == ERROR_ACCESS_DENIED ? IP_GENERAL_FAILURE : static_cast<ULONG>(rc);
    SetLastError(static_cast<DWORD>(rc));
    return 0;
  }
  SOCKADDR_IN6 from{};
  std::memcpy(&from, result.from.data(), std::min(result.from.size(), sizeof from));
  reply->Address.sin6_port = from.sin6_port;
  reply->Address.sin6_flowinfo = from.sin6_flowinfo;
  std::memcpy(reply->Address.sin6_addr, from.sin6_addr.u.Byte, 16);
  reply->Address.sin6_scope_id = from.sin6_scope_id;
  reply->Status = IP_SUCCESS;
  reply->RoundTripTime = result.roundTripMs;
  std::memcpy(reply + 1, result.data.data(), std::min<std::size_t>(result.data.size(), RequestSize));
  return 1;
}
