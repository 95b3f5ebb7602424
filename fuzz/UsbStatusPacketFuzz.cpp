// Fuzz target: the reader of USB status responses (packet headers and payloads from the device).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "UsbStatusPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (std::size_t limit : {std::size_t{16}, usbstatus::kMaxFilePacket, std::size_t{0xFFFF}}) {
    std::size_t at = 0;
    std::size_t total = 0;
    usbstatus::ReadMessage(
        [&](std::uint8_t* buffer, std::size_t count) {
          if (size - at < count) return false;
          std::memcpy(buffer, data + at, count);
          at += count;
          return true;
        },
        [&](std::uint8_t const*, std::size_t length) -> std::uint32_t {
          total += length;
          return total > 65536 ? USB_STATUS_TOO_LONG : USB_STATUS_OK;
        },
        limit);
  }
  return 0;
}
