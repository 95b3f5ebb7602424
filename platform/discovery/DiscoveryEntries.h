// The entry table of libtlmplatform_discovery.so (the parser of WS-Discovery answers over libxml2)
// and the message limits both sides keep.
#pragma once

#include "discovery/WsDiscovery.h"
#include "kernel/AreaModule.h"

namespace tlm::platform::discovery {

inline constexpr const char* kDiscoveryNs = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
inline constexpr const char* kAddressingNs = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr std::size_t kMaxMessage = 64 * 1024;
inline constexpr std::size_t kMaxMatches = 64;

struct DiscoveryEntries {
  decltype(&ParseMatches) parseMatches;
};

}  // namespace tlm::platform::discovery
