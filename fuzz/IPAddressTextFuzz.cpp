// Fuzz target: CIPAddress's reading of address texts: the IPv4 form check, numeric addresses of
// both families and the wrapping of IPv6 hosts in URLs. Only texts that parse as numeric
// addresses reach the resolver, so the target never asks the network.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CIPAddress.h"
#include "tlmwin/winsock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  std::u16string wide;
  for (size_t i = 0; i < size; ++i) wide.push_back(static_cast<char16_t>(data[i]));
  CXString text(wide.c_str(), static_cast<int>(wide.size()));
  CIPAddress::ValidateIPFormat(text, CIPAddress::IP_V4, false);
  CIPAddress::ValidateIPFormat(text, CIPAddress::IP_V4, true);
  static bool started = [] {
    WSADATA wsa;
    return WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
  }();
  if (!started) return 0;
  for (int family : {AF_INET, AF_INET6}) {
    SOCKADDR_IN6 address{};
    INT length = sizeof address;
    CXString copy = text;
    if (WSAStringToAddressW(copy.GetBuffer(0), family, nullptr, reinterpret_cast<SOCKADDR*>(&address), &length) != 0)
      continue;
    CIPAddress parsed(text, family == AF_INET);
    parsed.GetAddrStr(nullptr, NI_NUMERICHOST);
    parsed.GetLong();
    CXString url = u"http://" + text + u"/status";
    CIPAddress::WrapIPv6URLIfNeeded(&url);
    ULONG first = 0, last = 0;
    CIPAddress::GetBroadcastSweepRange(text, u"255.255.255.0", first, last);
    CIPAddress::CreateBroadcastOrMulticast(text, u"255.255.0.0");
  }
  return 0;
}
