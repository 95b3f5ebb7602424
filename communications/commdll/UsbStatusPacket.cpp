// The USB status packet format: header coding, the packetising of requests and the reading of
// a response message.
#include "UsbStatusPacket.h"

#include <algorithm>

namespace usbstatus {
namespace {

constexpr std::uint8_t kMagic = 0x78;
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kMaxReserved = 2;

std::uint16_t Read16(std::uint8_t const* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
void Write16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 8);
  p[1] = static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint32_t DecodeHeader(std::uint8_t const* bytes, UsbStatusHeader& header) {
  header.magic = bytes[0];
  header.version = bytes[1];
  header.lastPacket = bytes[2];
  header.reserved = bytes[3];
  header.length = Read16(bytes + 4);
  header.sequence = Read16(bytes + 6);
  header.messageType = Read16(bytes + 8);
  if (header.magic != kMagic || header.version != kVersion || header.lastPacket > 1 || header.reserved > kMaxReserved)
    return USB_STATUS_BAD_HEADER;
  return USB_STATUS_OK;
}

std::vector<std::vector<std::uint8_t>> EncodeRequest(std::uint8_t const* bytes, std::size_t length,
                                                     std::uint16_t messageType) {
  std::vector<std::vector<std::uint8_t>> packets;
  std::size_t done = 0;
  do {
    std::size_t part = std::min(length - done, kMaxRequestPayload);
    std::vector<std::uint8_t> packet(kHeaderSize + part);
    packet[0] = kMagic;
    packet[1] = kVersion;
    packet[2] = done + part == length ? 1 : 0;
    packet[3] = 0;
    Write16(packet.data() + 4, static_cast<std::uint16_t>(part));
    Write16(packet.data() + 6, 1);
    Write16(packet.data() + 8, messageType);
    std::copy(bytes + done, bytes + done + part, packet.begin() + kHeaderSize);
    packets.push_back(std::move(packet));
    done += part;
  } while (done < length);
  return packets;
}

std::uint32_t ReadMessage(ExactReader const& read, PayloadSink const& sink, std::size_t maxPayload) {
  std::vector<std::uint8_t> payload;
  for (;;) {
    std::uint8_t bytes[kHeaderSize];
    if (!read(bytes, kHeaderSize)) return USB_STATUS_SHORT_READ;
    UsbStatusHeader header;
    if (std::uint32_t result = DecodeHeader(bytes, header)) return result;
    if (header.length > maxPayload) return USB_STATUS_TOO_LONG;
    payload.resize(header.length);
    if (header.length && !read(payload.data(), header.length)) return USB_STATUS_SHORT_READ;
    if (std::uint32_t result = sink(payload.data(), payload.size())) return result;
    if (header.lastPacket == 1) return USB_STATUS_OK;
  }
}

}  // namespace usbstatus
