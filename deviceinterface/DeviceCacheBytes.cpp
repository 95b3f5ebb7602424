// DeviceCacheBytes: numbers and names of the helpers' cache records.
#include "DeviceCacheBytes.h"

#include <string>

namespace device_cache_bytes {

namespace {
// The persisted length is 16 bits of bytes: at most this many UTF-16 code units.
constexpr int kMaximumNameUnits = 0xFFFF / 2;
}  // namespace

void AppendNumber(ByteBuffer& bytes, std::uint32_t number) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(number >> shift));
}

void AppendName(ByteBuffer& bytes, CXString const& name) {
  int const units = name.GetLength() < kMaximumNameUnits ? name.GetLength() : kMaximumNameUnits;
  auto const length = static_cast<std::uint32_t>(units * 2);
  bytes.push_back(static_cast<unsigned char>(length));
  bytes.push_back(static_cast<unsigned char>(length >> 8));
  LPCWSTR text = name;
  for (int i = 0; i < units; ++i) {
    bytes.push_back(static_cast<unsigned char>(text[i]));
    bytes.push_back(static_cast<unsigned char>(text[i] >> 8));
  }
}

bool Reader::Number(std::uint32_t& number) {
  if (Remaining() < 4) return false;
  number = 0;
  for (int i = 0; i < 4; ++i) number |= static_cast<std::uint32_t>(m_bytes[m_offset + i]) << (8 * i);
  m_offset += 4;
  return true;
}

bool Reader::Name(CXString& name) {
  if (Remaining() < 2) return false;
  std::size_t const length = m_bytes[m_offset] | (static_cast<std::size_t>(m_bytes[m_offset + 1]) << 8);
  if (Remaining() - 2 < length) return false;
  std::u16string text;
  text.reserve(length / 2);
  // An odd length leaves its last byte unread as a character: it is no whole code unit.
  for (std::size_t i = 0; i + 1 < length; i += 2)
    text.push_back(static_cast<char16_t>(m_bytes[m_offset + 2 + i] | (m_bytes[m_offset + 3 + i] << 8)));
  m_offset += 2 + length;
  name = CXString(text.data(), static_cast<int>(text.size()));
  return true;
}

}  // namespace device_cache_bytes
