// Fuzz target: the parser of WS-Discovery ProbeMatches and ResolveMatches answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../platform/discovery/WsDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string message(reinterpret_cast<const char*>(data), size);
  tlm::platform::discovery::ParseMatches(message, "");
  tlm::platform::discovery::ParseMatches(message, "urn:uuid:1");
  return 0;
}
