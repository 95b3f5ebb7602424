// Fuzz target of the mapped-trays value as the tray handler reads it: the input is the cabinet
// of "TrayMappings" or the record itself (its first byte chooses, and whether the CRC is made to
// fit so that the entries are reached); what is read is written back and must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "CabCompressedBuffer.h"
#include "TalmoException.h"
#include "TrayMappingRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool const fitCrc = data[0] & 1, cabinet = data[0] & 2;
  ByteBuffer record(data + 1, static_cast<DWORD>(size - 1));
  if (cabinet) {
    try {
      ByteBuffer expanded;
      CabCompressedBuffer::UncompressBuffer(record, expanded);
      record = expanded;
    } catch (TalmoException const&) {
      return 0;
    }
  }
  std::uint32_t crc = 0;
  if (record.size() >= 4) crc = record[0] | record[1] << 8 | record[2] << 16 | static_cast<std::uint32_t>(record[3]) << 24;
  if (fitCrc && record.size() >= 4) {
    crc = TrayMappingRecord::ComputeCrc(record);
    for (int i = 0; i < 4; ++i) record[static_cast<std::size_t>(i)] = static_cast<unsigned char>(crc >> (8 * i));
  }
  std::optional<TrayMappingRecord::Contents> const contents = TrayMappingRecord::Read(record, crc);
  if (!contents) return 0;
  if (record.size() < TrayMappingRecord::kHeaderSize + TrayMappingRecord::kEntrySize * contents->entries.size()) std::abort();
  ByteBuffer const again = TrayMappingRecord::Write(contents->name, contents->entries);
  std::optional<TrayMappingRecord::Contents> const back = TrayMappingRecord::Read(again, TrayMappingRecord::ComputeCrc(again));
  if (!back || back->entries.size() != contents->entries.size() || back->name.Compare(contents->name) != 0) std::abort();
  for (std::size_t i = 0; i < back->entries.size(); ++i)
    if (back->entries[i].bin != contents->entries[i].bin || back->entries[i].keyword.Compare(contents->entries[i].keyword) != 0 ||
        back->entries[i].name.Compare(contents->entries[i].name) != 0)
      std::abort();
  return 0;
}
