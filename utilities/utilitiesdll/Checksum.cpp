// Checksum: the 16-bit ones'-complement checksum.
#include "Checksum.h"

std::uint16_t Checksum::GetChecksum(unsigned char const* bytes, std::uint32_t length) {
  if (!bytes) length = 0;
  // 64 bits hold the sum of any 32-bit count of words without loss; the folding below brings
  // it to the same 16 bits as a 32-bit sum folded as it grows.
  std::uint64_t sum = 0;
  std::uint32_t pairs = length / 2;
  for (std::uint32_t i = 0; i < pairs; ++i)
    sum += static_cast<std::uint32_t>(bytes[2 * i]) | static_cast<std::uint32_t>(bytes[2 * i + 1]) << 8;
  if (length % 2) sum += bytes[length - 1];
  sum += length;
  while (sum > 0xFFFF) sum = (sum >> 16) + (sum & 0xFFFF);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}
