// TrayMappingRecord: the printer's mapped trays as one record (the uncompressed form of the
// printer data value "TrayMappings"): its layout, its CRC, and a reader that trusts nothing in it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"

/// One mapped tray as the record keeps it: the bin number, the keyword of its input-tray value
/// and its display name.
struct TrayMappingEntry {
  unsigned int bin = 0;
  CXString keyword;
  CXString name;
};

/// Little-endian: the CRC (computed with its own field zero), the entry count, the mapping name
/// (256 UTF-16 units), the version 1, then 178 bytes per entry: the bin (2 bytes), the keyword (64
/// units) and the display name (24 units); every text NUL-terminated inside its field.
class TrayMappingRecord {
 public:
  static constexpr std::size_t kHeaderSize = 524;
  static constexpr std::size_t kEntrySize = 178;
  static constexpr std::size_t kNameUnits = 256;
  static constexpr std::size_t kKeywordUnits = 64;
  static constexpr std::size_t kDisplayUnits = 24;
  static constexpr std::uint32_t kVersion = 1;

  struct Contents {
    CXString name;
    std::vector<TrayMappingEntry> entries;
    std::uint32_t crc = 0;
  };

  /// The zero-filled record with its CRC; texts too long for their fields are cut to fit.
  static ByteBuffer Write(CXString const& name, std::vector<TrayMappingEntry> const& entries);
  /// The CRC of a record: CRC-32 over all its bytes with the CRC field taken as zero.
  static std::uint32_t ComputeCrc(ByteBuffer const& record);
  /// The record's contents, or nothing when it is shorter than its header or its n entries,
  /// when its version is not 1, when its CRC is not `storedCrc`, or when a text does not end
  /// inside its field.
  static std::optional<Contents> Read(ByteBuffer const& record, std::uint32_t storedCrc);
};
