// The packet format of the USB status exchange: a 10-byte header (big-endian numbers) and a
// payload; requests are cut into packets of at most 4096 payload bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// Result codes of the USB status exchange (0 success, else a platform error code).
enum UsbStatusResult : std::uint32_t {
  USB_STATUS_OK = 0,
  USB_STATUS_NO_DEVICE = 15000,
  USB_STATUS_NO_MEMORY = 15001,
  USB_STATUS_SHORT_READ = 15002,
  USB_STATUS_BAD_HEADER = 15003,
  USB_STATUS_TOO_LONG = 15004,
  USB_STATUS_WRITE_FAILED = 15005,
  USB_STATUS_NOT_OPEN = 15007,
  USB_STATUS_NO_SETUPAPI = 15008,
};

struct UsbStatusHeader {
  std::uint8_t magic = 0x78;
  std::uint8_t version = 1;
  std::uint8_t lastPacket = 1;
  std::uint8_t reserved = 0;
  std::uint16_t length = 0;
  std::uint16_t sequence = 1;
  std::uint16_t messageType = 2;
};

namespace usbstatus {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kMaxRequestPayload = 4096;
/// The longest packet a response written to a file may carry.
constexpr std::size_t kMaxFilePacket = 4146;
constexpr std::uint16_t kXmlStatusRequest = 2;

/// Reads a header: 0, or USB_STATUS_BAD_HEADER for a wrong magic, version, last-packet flag or
/// reserved byte.
std::uint32_t DecodeHeader(std::uint8_t const* bytes, UsbStatusHeader& header);
/// The packets of one request message, each header and payload, only the last flagged.
std::vector<std::vector<std::uint8_t>> EncodeRequest(std::uint8_t const* bytes, std::size_t length,
                                                     std::uint16_t messageType);

/// Reads exactly `count` bytes into `buffer`; false on a short read or an error.
using ExactReader = std::function<bool(std::uint8_t* buffer, std::size_t count)>;
/// Receives each payload in order; answers a result code (0 to go on).
using PayloadSink = std::function<std::uint32_t(std::uint8_t const* payload, std::size_t length)>;
/// Reads packets until the one with the last-packet flag, handing each payload to `sink`; a
/// payload longer than `maxPayload` ends with USB_STATUS_TOO_LONG before it is read.
std::uint32_t ReadMessage(ExactReader const& read, PayloadSink const& sink, std::size_t maxPayload);

}  // namespace usbstatus
