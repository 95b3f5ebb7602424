// Fuzz target: the manifest of device compatibility packs, its products matched by a system
// object id taken from the input.
#include <cstddef>
#include <cstdint>

#include "DCPUpdateHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ByteBuffer manifest(data, static_cast<DWORD>(size));
  std::vector<CXString> locations;
  bool parsed = false;
  bool matched = DCPUpdateHandler::FindPackageLocations(manifest, CXString(u"1.3.6.1.4.1.51234.1.4.22"), locations, parsed);
  if (matched && !parsed) __builtin_trap();
  return 0;
}
