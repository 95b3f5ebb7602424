// Crc32: the standard CRC-32 (reflected polynomial 0xEDB88320, as in ISO-HDLC and IEEE 802.3).
#pragma once

#include <cstdint>

/// The CRC of damage checks and cache keys. GetCrc complements its result but not its starting
/// register: to continue over further bytes, pass the complement of the first result.
class Crc32 {
 public:
  /// Runs the CRC over the bytes from `crcRegister` and answers the register complemented.
  static std::uint32_t GetCrc(unsigned char const* bytes, std::uint32_t length, std::uint32_t crcRegister);
  /// The usual CRC-32 of the bytes (register starting at 0xFFFFFFFF); 0 for no bytes.
  static std::uint32_t GetCrc(unsigned char const* bytes, std::uint32_t length);
};
