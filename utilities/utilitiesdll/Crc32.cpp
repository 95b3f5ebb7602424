// Crc32: table-driven CRC-32, eight bytes a step (slicing by eight) with a byte-wise tail.
#include "Crc32.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// Table t[0] is the classic byte table; t[k][b] is the CRC of byte b followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables() {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][b] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  return t;
}

constexpr auto kTables = MakeTables();

std::uint32_t LoadLittleEndian32(unsigned char const* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t Crc32::GetCrc(unsigned char const* bytes, std::uint32_t length, std::uint32_t crcRegister) {
  std::uint32_t c = crcRegister;
  if (!bytes) return ~c;
  while (length >= 8) {
    std::uint32_t low = c ^ LoadLittleEndian32(bytes);
    std::uint32_t high = LoadLittleEndian32(bytes + 4);
    c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
        kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
        kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    bytes += 8;
    length -= 8;
  }
  while (length-- > 0) c = (c >> 8) ^ kTables[0][(c ^ *bytes++) & 0xFF];
  return ~c;
}

std::uint32_t Crc32::GetCrc(unsigned char const* bytes, std::uint32_t length) {
  return GetCrc(bytes, length, 0xFFFFFFFFu);
}
