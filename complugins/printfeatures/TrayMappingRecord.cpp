// TrayMappingRecord: writing and checking the mapped-trays record.
#include "TrayMappingRecord.h"

#include <algorithm>
#include <string>

#include "Crc32.h"

namespace {

// Byte offsets from the start of the record; the checksum sits at 0. The name has 512 bytes up to
// the version, room for 256 UTF-16 units.
constexpr std::size_t kCountAt = 4, kNameAt = 8, kVersionAt = 520;
// Byte offsets within one entry, whose first two bytes are the bin number.
constexpr std::size_t kKeywordAt = 2, kDisplayAt = 130;

// Stores the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(ByteBuffer& record, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<unsigned char>(value >> (8 * i) & 0xFF);
}

std::uint32_t GetU32(ByteBuffer const& record, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | record[at + static_cast<std::size_t>(i)];
  return value;
}

// The text cut to leave room for its terminator in a field of `units`.
void PutText(ByteBuffer& record, std::size_t at, std::size_t units, CXString const& text) {
  // A field of 64 units takes at most 63 units of text. The terminator is not written here; it is
  // the zero already in the buffer.
  std::size_t const length = std::min(static_cast<std::size_t>(std::max(text.GetLength(), 0)), units - 1);
  for (std::size_t i = 0; i < length; ++i) {
    char16_t const unit = text[static_cast<int>(i)];
    record[at + 2 * i] = static_cast<unsigned char>(unit & 0xFF);
    record[at + 2 * i + 1] = static_cast<unsigned char>(unit >> 8);
  }
}

// The text of a field; false when no terminator lies inside it.
bool GetText(ByteBuffer const& record, std::size_t at, std::size_t units, CXString& text) {
  std::u16string value;
  for (std::size_t i = 0; i < units; ++i) {
    char16_t const unit = static_cast<char16_t>(record[at + 2 * i] | record[at + 2 * i + 1] << 8);
    if (unit == u'\0') {
      // The caller's text is set only once a terminator is found, so a failed read leaves it
      // unchanged.
      text = CXString(value.c_str());
      return true;
    }
    value.push_back(unit);
  }
  return false;
}

}  // namespace

ByteBuffer TrayMappingRecord::Write(CXString const& name, std::vector<TrayMappingEntry> const& entries) {
  // The zero fill matters: it terminates the texts and makes unused bytes the same each time, so
  // equal trays give equal checksums.
  ByteBuffer record(kHeaderSize + kEntrySize * entries.size(), 0);
  PutU32(record, kCountAt, static_cast<std::uint32_t>(entries.size()));
  PutText(record, kNameAt, kNameUnits, name);
  PutU32(record, kVersionAt, kVersion);
  std::size_t at = kHeaderSize;
  for (TrayMappingEntry const& entry : entries) {
    // The bin takes 16 bits, low byte first: 260 is stored as 4 and 1.
    record[at] = static_cast<unsigned char>(entry.bin & 0xFF);
    record[at + 1] = static_cast<unsigned char>(entry.bin >> 8 & 0xFF);
    PutText(record, at + kKeywordAt, kKeywordUnits, entry.keyword);
    PutText(record, at + kDisplayAt, kDisplayUnits, entry.name);
    at += kEntrySize;
  }
  // Must come last, since the checksum covers everything written above.
  PutU32(record, 0, ComputeCrc(record));
  return record;
}

std::uint32_t TrayMappingRecord::ComputeCrc(ByteBuffer const& record) {
  if (record.size() < 4) return Crc32::GetCrc(record.data(), static_cast<std::uint32_t>(record.size()));
  ByteBuffer copy = record;
  // The checksum's own field counts as zero, so the result is the same before and after it is
  // filled in.
  PutU32(copy, 0, 0);
  return Crc32::GetCrc(copy.data(), static_cast<std::uint32_t>(copy.size()));
}

std::optional<TrayMappingRecord::Contents> TrayMappingRecord::Read(ByteBuffer const& record, std::uint32_t storedCrc) {
  if (record.size() < kHeaderSize) return std::nullopt;
  if (GetU32(record, kVersionAt) != kVersion) return std::nullopt;
  Contents contents;
  contents.crc = ComputeCrc(record);
  // The comparison is with the separately stored value, not with the record's first four bytes.
  if (contents.crc != storedCrc) return std::nullopt;
  // 64-bit arithmetic: a count near 2^32 must not wrap into a small length.
  std::uint64_t const count = GetU32(record, kCountAt);
  // Proves that every entry lies inside the record before the loop reads any. Extra bytes at the
  // end are accepted.
  if (record.size() < kHeaderSize + kEntrySize * count) return std::nullopt;
  if (!GetText(record, kNameAt, kNameUnits, contents.name)) return std::nullopt;
  contents.entries.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0, at = kHeaderSize; i < count; ++i, at += kEntrySize) {
    TrayMappingEntry entry;
    entry.bin = record[at] | record[at + 1] << 8;
    // One text without a terminator rejects the whole record, so a caller never gets part of a
    // mapping.
    if (!GetText(record, at + kKeywordAt, kKeywordUnits, entry.keyword) ||
        !GetText(record, at + kDisplayAt, kDisplayUnits, entry.name))
      return std::nullopt;
    contents.entries.push_back(entry);
  }
  return contents;
}
