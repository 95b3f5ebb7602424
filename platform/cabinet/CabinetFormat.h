// The cabinet file format: the header, folder, file and data-block records, their checksum,
// a writer of one-cabinet sets and a bounds-checked reader of a cabinet held in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cabinet/MsZipCodec.h"
#include "tlmwin/cabinet.h"

namespace tlm::platform::cabinet {

/// Sizes of the fixed records.
inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kFolderSize = 8;
inline constexpr std::size_t kFileFixedSize = 16;
inline constexpr std::size_t kDataHeaderSize = 8;

/// Header flags.
inline constexpr std::uint16_t kFlagPrevCabinet = 0x0001;
inline constexpr std::uint16_t kFlagNextCabinet = 0x0002;
inline constexpr std::uint16_t kFlagReservePresent = 0x0004;

/// iFolder values of files that span cabinets.
inline constexpr std::uint16_t kContinuedFromPrev = 0xFFFD;
inline constexpr std::uint16_t kContinuedToNext = 0xFFFE;
inline constexpr std::uint16_t kContinuedPrevAndNext = 0xFFFF;

/// The cabinet checksum of `size` bytes, seeded with `seed`.
std::uint32_t Checksum(unsigned char const* data, std::size_t size, std::uint32_t seed);
/// The checksum of a data block: its data, then its two size fields.
std::uint32_t DataBlockChecksum(unsigned char const* data, std::uint16_t cbData, std::uint16_t cbUncomp);

/// One data block as stored.
struct DataBlock {
  std::vector<unsigned char> bytes;  // compressed bytes
  std::uint16_t uncompressedSize = 0;
};

/// One folder being written: its compression and blocks.
struct FolderRecord {
  std::uint16_t typeCompress = tcompTYPE_MSZIP;
  std::vector<DataBlock> blocks;
};

/// One file entry of a cabinet.
struct FileRecord {
  std::string name;  // as stored (backslashes; UTF-8 when attribs has _A_NAME_IS_UTF)
  std::uint32_t size = 0;
  std::uint32_t folderOffset = 0;
  std::uint16_t folder = 0;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint16_t attribs = 0;
};

/// Serialises a single cabinet (no reserve, no neighbours) of the given folders and files.
/// False when a count or size does not fit the format.
bool WriteCabinet(std::uint16_t setID, std::uint16_t iCabinet, std::vector<FolderRecord> const& folders,
                  std::vector<FileRecord> const& files, std::vector<unsigned char>& out);

/// A folder entry as read.
struct FolderEntry {
  std::uint32_t dataOffset = 0;
  std::uint16_t dataCount = 0;
  std::uint16_t typeCompress = 0;
};

/// A cabinet parsed from memory. Every offset is checked against the bytes held.
class CabinetImage {
 public:
  /// Parses the header; false with `error` (an FDIERROR) when it is no cabinet.
  static bool ParseHeader(unsigned char const* data, std::size_t size, FDICABINETINFO& info, FDIERROR& error);

  /// Parses the whole image; false with `error` set when it is damaged.
  bool Parse(std::vector<unsigned char> bytes, FDIERROR& error);

  std::vector<unsigned char> const& Bytes() const { return m_bytes; }
  std::vector<FolderEntry> const& Folders() const { return m_folders; }
  std::vector<FileRecord> const& Files() const { return m_files; }
  FDICABINETINFO const& Info() const { return m_info; }
  std::string const& NextCabinet() const { return m_nextCabinet; }
  std::string const& NextDisk() const { return m_nextDisk; }
  std::uint8_t DataReserve() const { return m_dataReserve; }

 private:
  std::vector<unsigned char> m_bytes;
  FDICABINETINFO m_info{};
  std::vector<FolderEntry> m_folders;
  std::vector<FileRecord> m_files;
  std::string m_nextCabinet;
  std::string m_nextDisk;
  std::uint8_t m_dataReserve = 0;
};

/// Reads the uncompressed stream of one folder of an image, block by block.
class FolderReader {
 public:
  FolderReader(CabinetImage const& image, std::size_t folderIndex);
  ~FolderReader();
  FolderReader(FolderReader const&) = delete;
  FolderReader& operator=(FolderReader const&) = delete;

  /// Copies the folder's bytes [offset, offset + size) to `sink` in pieces; the reader moves only
  /// forward and starts again when asked for an earlier offset. False with `error` on damage.
  template <class Sink>
  bool Extract(std::uint32_t offset, std::uint32_t size, Sink&& sink, FDIERROR& error);

 private:
  bool Restart(FDIERROR& error);
  bool NextBlock(FDIERROR& error);

  CabinetImage const& m_image;
  FolderEntry m_folder;
  std::unique_ptr<MsZipDecoder> m_decoder;
  std::size_t m_nextBlock = 0;
  std::size_t m_blockPosition = 0;  // image offset of the next data block
  std::uint64_t m_blockStart = 0;   // folder offset of the current block
  std::vector<unsigned char> m_block;
};

template <class Sink>
bool FolderReader::Extract(std::uint32_t offset, std::uint32_t size, Sink&& sink, FDIERROR& error) {
  if (offset < m_blockStart && !Restart(error)) return false;
  std::uint64_t position = offset;
  std::uint64_t const end = static_cast<std::uint64_t>(offset) + size;
  while (position < end) {
    if (position >= m_blockStart + m_block.size()) {
      if (!NextBlock(error)) return false;
      continue;
    }
    std::size_t from = static_cast<std::size_t>(position - m_blockStart);
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(end - position, m_block.size() - from));
    if (!sink(m_block.data() + from, count)) {
      error = FDIERROR_TARGET_FILE;
      return false;
    }
    position += count;
  }
  return true;
}

}  // namespace tlm::platform::cabinet
