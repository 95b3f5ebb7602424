// Fuzz target: the reader of walk-up datagrams that devices send to UDP port 1204.
#include <cstddef>
#include <cstdint>

#include "WalkupDatagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int type = 0;
  walkup::ReadDatagram(data, size, type);
  return 0;
}
