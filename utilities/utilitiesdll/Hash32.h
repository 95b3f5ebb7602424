// Hash32: the 32-bit cache key that mixes CRC-32 with the PJW/ELF hash, and its 16-bit fold.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"

struct DEVMODEW;

/// Cache keys and damage checks, not a security measure. A non-empty input never hashes to 0.
class Hash32 {
 public:
  /// CRC-32 of the bytes XOR their PJW/ELF hash; 0 for no bytes, 1 where the mix would be 0.
  static std::uint32_t GetHash32(unsigned char const* bytes, std::uint32_t length);
  /// Over all bytes of the buffer.
  static std::uint32_t GetHash32(ByteBuffer const& bytes);
  /// Over the characters as UTF-16 bytes, no terminator.
  static std::uint32_t GetHash32(CXString const& text);
  /// Over the public and the driver's private part together (dmSize + dmDriverExtra bytes from
  /// the start); 0 for null.
  static std::uint32_t GetHash32(DEVMODEW const* devmode);
  /// Hash16FromHash32 of GetHash32.
  static std::uint16_t GetHash16(unsigned char const* bytes, std::uint32_t length);
  /// The upper 16 bits plus the lower 16 bits, kept to 16 bits.
  static std::uint16_t Hash16FromHash32(std::uint32_t value);
};
