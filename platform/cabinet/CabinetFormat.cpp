// Writing and reading the records of a cabinet file, with the data-block checksum.
#include "cabinet/CabinetFormat.h"

#include <cstring>

namespace tlm::platform::cabinet {

namespace {

void Put16(std::vector<unsigned char>& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint16_t Get16(unsigned char const* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Get32(unsigned char const* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads a zero-terminated name of at most 256 bytes at `pos`, moving past it.
bool GetName(std::vector<unsigned char> const& bytes, std::size_t& pos, std::string& name) {
  std::size_t limit = std::min(bytes.size(), pos + CB_MAX_FILENAME + 1);
  for (std::size_t i = pos; i < limit; ++i) {
    if (bytes[i] == 0) {
      name.assign(reinterpret_cast<char const*>(bytes.data()) + pos, i - pos);
      pos = i + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

std::uint32_t Checksum(unsigned char const* data, std::size_t size, std::uint32_t seed) {
  std::uint32_t sum = seed;
  std::size_t words = size / 4;
  for (std::size_t i = 0; i < words; ++i, data += 4) sum ^= Get32(data);
  std::uint32_t rest = 0;
  switch (size % 4) {
    case 3:
      rest |= static_cast<std::uint32_t>(*data++) << 16;
      [[fallthrough]];
    case 2:
      rest |= static_cast<std::uint32_t>(*data++) << 8;
      [[fallthrough]];
    case 1:
      rest |= *data;
      break;
    default:
      break;
  }
  return sum ^ rest;
}

std::uint32_t DataBlockChecksum(unsigned char const* data, std::uint16_t cbData, std::uint16_t cbUncomp) {
  unsigned char sizes[4] = {static_cast<unsigned char>(cbData), static_cast<unsigned char>(cbData >> 8),
                            static_cast<unsigned char>(cbUncomp), static_cast<unsigned char>(cbUncomp >> 8)};
  return Checksum(sizes, sizeof sizes, Checksum(data, cbData, 0));
}

bool WriteCabinet(std::uint16_t setID, std::uint16_t iCabinet, std::vector<FolderRecord> const& folders,
                  std::vector<FileRecord> const& files, std::vector<unsigned char>& out) {
  if (folders.size() > 0xFFFF || files.size() > 0xFFFF) return false;
  std::uint64_t filesSize = 0;
  for (FileRecord const& file : files) {
    if (file.name.empty() || file.name.size() > CB_MAX_FILENAME - 1) return false;
    filesSize += kFileFixedSize + file.name.size() + 1;
  }
  std::uint64_t const filesOffset = kHeaderSize + kFolderSize * folders.size();
  std::uint64_t dataOffset = filesOffset + filesSize;
  std::uint64_t total = dataOffset;
  for (FolderRecord const& folder : folders) {
    if (folder.blocks.size() > 0xFFFF) return false;
    for (DataBlock const& block : folder.blocks) {
      if (block.bytes.size() > 0xFFFF) return false;
      total += kDataHeaderSize + block.bytes.size();
    }
  }
  if (total > 0x7FFFFFFF) return false;

  out.assign({'M', 'S', 'C', 'F'});
  out.reserve(static_cast<std::size_t>(total));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(total));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(filesOffset));
  Put32(out, 0);
  out.push_back(3);
  out.push_back(1);
  Put16(out, static_cast<std::uint16_t>(folders.size()));
  Put16(out, static_cast<std::uint16_t>(files.size()));
  Put16(out, 0);
  Put16(out, setID);
  Put16(out, iCabinet);
  for (FolderRecord const& folder : folders) {
    Put32(out, static_cast<std::uint32_t>(dataOffset));
    Put16(out, static_cast<std::uint16_t>(folder.blocks.size()));
    Put16(out, folder.typeCompress);
    for (DataBlock const& block : folder.blocks) dataOffset += kDataHeaderSize + block.bytes.size();
  }
  for (FileRecord const& file : files) {
    Put32(out, file.size);
    Put32(out, file.folderOffset);
    Put16(out, file.folder);
    Put16(out, file.date);
    Put16(out, file.time);
    Put16(out, file.attribs);
    out.insert(out.end(), file.name.begin(), file.name.end());
    out.push_back(0);
  }
  for (FolderRecord const& folder : folders) {
    for (DataBlock const& block : folder.blocks) {
      auto cbData = static_cast<std::uint16_t>(block.bytes.size());
      Put32(out, DataBlockChecksum(block.bytes.data(), cbData, block.uncompressedSize));
      Put16(out, cbData);
      Put16(out, block.uncompressedSize);
      out.insert(out.end(), block.bytes.begin(), block.bytes.end());
    }
  }
  return true;
}

bool CabinetImage::ParseHeader(unsigned char const* data, std::size_t size, FDICABINETINFO& info, FDIERROR& error) {
  if (size < kHeaderSize || std::memcmp(data, "MSCF", 4) != 0) {
    error = FDIERROR_NOT_A_CABINET;
    return false;
  }
  if (data[25] != 1 || data[24] != 3) {
    error = FDIERROR_UNKNOWN_CABINET_VERSION;
    return false;
  }
  std::uint32_t cbCabinet = Get32(data + 8);
  if (cbCabinet < kHeaderSize || cbCabinet > 0x7FFFFFFF) {
    error = FDIERROR_CORRUPT_CABINET;
    return false;
  }
  std::uint16_t flags = Get16(data + 30);
  info.cbCabinet = static_cast<LONG>(cbCabinet);
  info.cFolders = Get16(data + 26);
  info.cFiles = Get16(data + 28);
  info.setID = Get16(data + 32);
  info.iCabinet = Get16(data + 34);
  info.fReserve = (flags & kFlagReservePresent) != 0;
  info.hasprev = (flags & kFlagPrevCabinet) != 0;
  info.hasnext = (flags & kFlagNextCabinet) != 0;
  return true;
}

bool CabinetImage::Parse(std::vector<unsigned char> bytes, FDIERROR& error) {
  m_bytes = std::move(bytes);
  m_folders.clear();
  m_files.clear();
  if (!ParseHeader(m_bytes.data(), m_bytes.size(), m_info, error)) return false;
  error = FDIERROR_CORRUPT_CABINET;
  // Bytes after the cabinet's own length belong to something else.
  if (m_bytes.size() < static_cast<std::size_t>(m_info.cbCabinet)) return false;
  m_bytes.resize(static_cast<std::size_t>(m_info.cbCabinet));
  std::size_t const size = m_bytes.size();
  std::size_t pos = kHeaderSize;
  std::uint8_t folderReserve = 0;
  if (m_info.fReserve) {
    if (pos + 4 > size) return false;
    std::uint16_t headerReserve = Get16(&m_bytes[pos]);
    folderReserve = m_bytes[pos + 2];
    m_dataReserve = m_bytes[pos + 3];
    pos += 4 + headerReserve;
  }
  std::string ignored;
  if (m_info.hasprev && (!GetName(m_bytes, pos, ignored) || !GetName(m_bytes, pos, ignored))) return false;
  if (m_info.hasnext && (!GetName(m_bytes, pos, m_nextCabinet) || !GetName(m_bytes, pos, m_nextDisk))) return false;
  for (std::uint16_t i = 0; i < m_info.cFolders; ++i) {
    if (pos + kFolderSize + folderReserve > size) return false;
    FolderEntry folder{Get32(&m_bytes[pos]), Get16(&m_bytes[pos + 4]), Get16(&m_bytes[pos + 6])};
    if (folder.dataOffset > size) return false;
    m_folders.push_back(folder);
    pos += kFolderSize + folderReserve;
  }
  pos = Get32(&m_bytes[16]);
  for (std::uint16_t i = 0; i < m_info.cFiles; ++i) {
    if (pos > size || size - pos < kFileFixedSize) return false;
    FileRecord file;
    file.size = Get32(&m_bytes[pos]);
    file.folderOffset = Get32(&m_bytes[pos + 4]);
    file.folder = Get16(&m_bytes[pos + 8]);
    file.date = Get16(&m_bytes[pos + 10]);
    file.time = Get16(&m_bytes[pos + 12]);
    file.attribs = Get16(&m_bytes[pos + 14]);
    pos += kFileFixedSize;
    if (!GetName(m_bytes, pos, file.name) || file.name.empty()) return false;
    if (file.folder < kContinuedFromPrev && file.folder >= m_folders.size()) return false;
    m_files.push_back(std::move(file));
  }
  error = FDIERROR_NONE;
  return true;
}

FolderReader::FolderReader(CabinetImage const& image, std::size_t folderIndex)
    : m_image(image), m_folder(image.Folders().at(folderIndex)) {}

FolderReader::~FolderReader() = default;

bool FolderReader::Restart(FDIERROR& error) {
  std::uint16_t type = m_folder.typeCompress & tcompMASK_TYPE;
  if (type != tcompTYPE_NONE && type != tcompTYPE_MSZIP) {
    error = FDIERROR_BAD_COMPR_TYPE;
    return false;
  }
  m_decoder.reset();
  if (type == tcompTYPE_MSZIP) {
    m_decoder = std::make_unique<MsZipDecoder>();
    if (!m_decoder->IsValid()) {
      error = FDIERROR_ALLOC_FAIL;
      return false;
    }
  }
  m_nextBlock = 0;
  m_blockPosition = m_folder.dataOffset;
  m_blockStart = 0;
  m_block.clear();
  return true;
}

bool FolderReader::NextBlock(FDIERROR& error) {
  if (m_nextBlock == 0 && m_blockPosition == 0 && !Restart(error)) return false;
  error = FDIERROR_CORRUPT_CABINET;
  if (m_nextBlock >= m_folder.dataCount) return false;
  std::vector<unsigned char> const& bytes = m_image.Bytes();
  std::size_t const header = kDataHeaderSize + m_image.DataReserve();
  if (m_blockPosition > bytes.size() || bytes.size() - m_blockPosition < header) return false;
  unsigned char const* p = bytes.data() + m_blockPosition;
  std::uint32_t csum = Get32(p);
  std::uint16_t cbData = Get16(p + 4);
  std::uint16_t cbUncomp = Get16(p + 6);
  if (bytes.size() - m_blockPosition - header < cbData || cbUncomp > kMaxBlockSize) return false;
  unsigned char const* data = p + header;
  // A zero checksum means none was computed.
  if (csum != 0 && csum != DataBlockChecksum(data, cbData, cbUncomp)) return false;
  m_blockStart += m_block.size();
  if (m_decoder) {
    if (!m_decoder->DecodeBlock(data, cbData, cbUncomp, m_block)) {
      error = FDIERROR_MDI_FAIL;
      return false;
    }
  } else {
    if (cbData != cbUncomp) return false;
    m_block.assign(data, data + cbData);
  }
  m_blockPosition += header + cbData;
  ++m_nextBlock;
  error = FDIERROR_NONE;
  return true;
}

}  // namespace tlm::platform::cabinet
