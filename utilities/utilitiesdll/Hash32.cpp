// Hash32: CRC-32 mixed with the PJW/ELF hash, and the 16-bit fold.
#include "Hash32.h"

#include "Crc32.h"
#include "tlmwin/spooler.h"

std::uint32_t Hash32::GetHash32(unsigned char const* bytes, std::uint32_t length) {
  if (!bytes || length == 0) return 0;
  std::uint32_t crc = Crc32::GetCrc(bytes, length);
  std::uint32_t h = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    h = (h << 4) + bytes[i];
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  std::uint32_t mixed = crc ^ h;
  return mixed == 0 ? 1 : mixed;
}

std::uint32_t Hash32::GetHash32(ByteBuffer const& bytes) {
  return GetHash32(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

std::uint32_t Hash32::GetHash32(CXString const& text) {
  return GetHash32(reinterpret_cast<unsigned char const*>(static_cast<LPCWSTR>(text)),
                   static_cast<std::uint32_t>(text.GetLength()) * 2u);
}

std::uint32_t Hash32::GetHash32(DEVMODEW const* devmode) {
  if (!devmode) return 0;
  return GetHash32(reinterpret_cast<unsigned char const*>(devmode),
                   static_cast<std::uint32_t>(devmode->dmSize) + devmode->dmDriverExtra);
}

std::uint16_t Hash32::GetHash16(unsigned char const* bytes, std::uint32_t length) {
  return Hash16FromHash32(GetHash32(bytes, length));
}

std::uint16_t Hash32::Hash16FromHash32(std::uint32_t value) {
  return static_cast<std::uint16_t>((value >> 16) + (value & 0xFFFF));
}
