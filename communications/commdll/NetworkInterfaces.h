// NetworkInterfaces: the IPv4 networks the computer is attached to, read once per process.
#pragma once

#include <vector>

#include "CXString.h"
#include "CriticalResource.h"

/// One adapter's first IPv4 address and its mask, dotted.
struct _NetworkAttributes {
  CXString Address;
  CXString SubnetMask;
};

/// The adapter list of the IP helper, kept from the first read until Refresh.
class NetworkInterfaces {
 public:
  NetworkInterfaces() = default;
  NetworkInterfaces(NetworkInterfaces const&) {}
  NetworkInterfaces& operator=(NetworkInterfaces const&) { return *this; }
  virtual ~NetworkInterfaces() = default;

  /// A copy of the list, read first when it is empty.
  static std::vector<_NetworkAttributes> GetInterfaces();
  /// Reads the list anew.
  static std::vector<_NetworkAttributes> Refresh();
  /// One location name per network: the user's domain, "_" and the network address.
  static std::vector<CXString> GetLocations();

 private:
  static std::vector<_NetworkAttributes> m_Networks;
  static CriticalResource m_CriticalResource;
};
