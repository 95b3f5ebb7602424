// PasscodeDatabase: reading and writing the list of remembered passcodes.
#include "PasscodeDatabase.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

constexpr std::size_t kMaxField = 0xFFFF;

// A little-endian reader that refuses to step past the end of the value.
class Cursor {
 public:
  explicit Cursor(ByteBuffer const& bytes) : m_bytes(bytes) {}
  bool Take(std::size_t count, std::size_t& at) {
    if (m_bytes.size() - m_position < count) return false;
    at = m_position;
    m_position += count;
    return true;
  }
  bool U16(std::uint32_t& value) {
    std::size_t at = 0;
    if (!Take(2, at)) return false;
    value = m_bytes[at] | m_bytes[at + 1] << 8;
    return true;
  }
  bool U32(std::uint32_t& value) {
    std::size_t at = 0;
    if (!Take(4, at)) return false;
    value = static_cast<std::uint32_t>(m_bytes[at]) | static_cast<std::uint32_t>(m_bytes[at + 1]) << 8 |
            static_cast<std::uint32_t>(m_bytes[at + 2]) << 16 | static_cast<std::uint32_t>(m_bytes[at + 3]) << 24;
    return true;
  }

 private:
  ByteBuffer const& m_bytes;
  std::size_t m_position = 0;
};

void PutU16(ByteBuffer& out, std::size_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

void PutU32(ByteBuffer& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift & 0xFF));
}

// The name's UTF-16LE code units; an odd last byte and a trailing zero unit are dropped.
CXString NameFrom(ByteBuffer const& bytes, std::size_t at, std::size_t length) {
  std::u16string name;
  name.reserve(length / 2);
  for (std::size_t i = 0; i + 1 < length; i += 2)
    name.push_back(static_cast<char16_t>(bytes[at + i] | bytes[at + i + 1] << 8));
  if (!name.empty() && name.back() == u'\0') name.pop_back();
  // A zero inside the name would end the text early; keep what precedes it, as a reader of the
  // text would see it.
  return CXString(name.c_str());
}

}  // namespace

std::vector<PasscodeEntry> PasscodeDatabase::Read(ByteBuffer const& value) {
  std::vector<PasscodeEntry> entries;
  Cursor cursor(value);
  std::uint32_t count = 0;
  if (!cursor.U32(count)) return entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    PasscodeEntry entry;
    std::uint32_t nameLength = 0, passcodeLength = 0;
    std::size_t nameAt = 0, passcodeAt = 0;
    if (!cursor.U32(entry.index) || !cursor.U16(nameLength) || !cursor.Take(nameLength, nameAt) ||
        !cursor.U16(passcodeLength) || !cursor.Take(passcodeLength, passcodeAt))
      break;
    entry.name = NameFrom(value, nameAt, nameLength);
    entry.passcode.assign(value.begin() + static_cast<std::ptrdiff_t>(passcodeAt),
                          value.begin() + static_cast<std::ptrdiff_t>(passcodeAt + passcodeLength));
    entries.push_back(std::move(entry));
  }
  return entries;
}

ByteBuffer PasscodeDatabase::Write(std::vector<PasscodeEntry> const& entries) {
  ByteBuffer out;
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (PasscodeEntry const& entry : entries) {
    PutU32(out, entry.index);
    std::size_t const units = std::min<std::size_t>(static_cast<std::size_t>(entry.name.GetLength()), kMaxField / 2);
    PutU16(out, units * 2);
    for (std::size_t i = 0; i < units; ++i) PutU16(out, entry.name[static_cast<int>(i)]);
    std::size_t const length = std::min(entry.passcode.size(), kMaxField);
    PutU16(out, length);
    out.insert(out.end(), entry.passcode.begin(), entry.passcode.begin() + static_cast<std::ptrdiff_t>(length));
  }
  return out;
}
