// Checksum: the 16-bit ones'-complement checksum of the system's damage checks.
#pragma once

#include <cstdint>

/// A damage check, not a security measure.
class Checksum {
 public:
  /// Sums the bytes as 16-bit little-endian words (an odd last byte as a low byte), adds the
  /// length, folds the carries and answers the ones' complement; 0xFFFF for no bytes.
  static std::uint16_t GetChecksum(unsigned char const* bytes, std::uint32_t length);
};
