// NetworkInterfaces: the adapters' first IPv4 addresses and masks from GetAdaptersInfo, and the
// location names made of the user's domain and each network's address.
#include "NetworkInterfaces.h"

#include <cstring>

#include "CIPAddress.h"
#include "User.h"
#include "tlmwin/iphlpapi.h"

std::vector<_NetworkAttributes> NetworkInterfaces::m_Networks;
CriticalResource NetworkInterfaces::m_CriticalResource(u"NetworkInterfaces");

std::vector<_NetworkAttributes> NetworkInterfaces::GetInterfaces() {
  OwnedCriticalResource hold(m_CriticalResource, __FILE__, __LINE__);
  if (!m_Networks.empty()) return m_Networks;
  ULONG size = 0;
  GetAdaptersInfo(nullptr, &size);
  if (size == 0) return m_Networks;
  std::vector<unsigned char> buffer(size);
  auto* adapters = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
  if (GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return m_Networks;
  for (PIP_ADAPTER_INFO adapter = adapters; adapter; adapter = adapter->Next) {
    char const* address = adapter->IpAddressList.IpAddress.String;
    char const* mask = adapter->IpAddressList.IpMask.String;
    if (std::strcmp(address, "0.0.0.0") == 0 || std::strcmp(mask, "0.0.0.0") == 0) continue;
    m_Networks.push_back({CXString(address), CXString(mask)});
  }
  return m_Networks;
}

std::vector<_NetworkAttributes> NetworkInterfaces::Refresh() {
  {
    OwnedCriticalResource hold(m_CriticalResource, __FILE__, __LINE__);
    m_Networks.clear();
  }
  return GetInterfaces();
}

std::vector<CXString> NetworkInterfaces::GetLocations() {
  CXString domain;
  User::GetCurrentUsersDomain(domain);
  std::vector<CXString> locations;
  for (auto const& network : GetInterfaces()) {
    CIPAddress address(network.Address, true);
    CIPAddress mask(network.SubnetMask, true);
    SOCKADDR* a = address.GetSockAddr();
    SOCKADDR* m = mask.GetSockAddr();
    if (!a || !m) continue;
    SOCKADDR_IN net;
    std::memcpy(&net, a, sizeof net);
    net.sin_addr.S_un.S_addr &= reinterpret_cast<SOCKADDR_IN*>(m)->sin_addr.S_un.S_addr;
    address.SetSockAddr(reinterpret_cast<SOCKADDR*>(&net), true);
    CXString name;
    name.Format(u"%s_%s", static_cast<LPCWSTR>(domain), static_cast<LPCWSTR>(address.GetAddrStr(nullptr, NI_NUMERICHOST)));
    locations.push_back(name);
  }
  return locations;
}
