// CompressedBuffer: the footer rules of a compressed buffer state, storing, reading back and
// initialising from a serialised state.
#include "CompressedBuffer.h"

#include <cstring>

#include "CompressionThrow.h"

char const CompressedBuffer::m_skrchSignatureBytes[4] = {'C', 'O', 'M', '5'};
char const CompressedBuffer::m_skrchSignatureBytes40[4] = {'C', 'O', 'M', '4'};
char const CompressedBuffer::m_skrchSignatureBytes37[4] = {'C', 'O', 'M', 'P'};

namespace {

void PutBigEndian(ByteBuffer& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

std::uint32_t GetBigEndian(unsigned char const* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The format of data whose footer records none: a cabinet, a zlib stream, or neither (0).
CompressedBuffer::CompressionFormatEnum FormatOfData(unsigned char const* data, std::size_t size) {
  if (size >= 4 && std::memcmp(data, "MSCF", 4) == 0) return CompressedBuffer::eCabCompressionFormat;
  if (size >= 2 && (data[0] & 0x0F) == 8 && (data[0] >> 4) <= 7 && ((data[0] << 8) | data[1]) % 31 == 0) {
    return CompressedBuffer::eZlibCompressionFormat;
  }
  return static_cast<CompressedBuffer::CompressionFormatEnum>(0);
}

}  // namespace

CompressedBuffer::CompressedBuffer(CompressionFormatEnum format, int parameter)
    : m_compressionParameter(parameter), m_format(format) {
  m_state.reserve(GetSizeOfFooterInfo());
  AddFooterInfo(0, m_compressionParameter, m_format);
}

CompressedBuffer::CompressedBuffer(CompressedBuffer const& other) = default;
CompressedBuffer& CompressedBuffer::operator=(CompressedBuffer const& other) = default;
CompressedBuffer::~CompressedBuffer() = default;

void CompressedBuffer::Dump() const {}

DWORD CompressedBuffer::GetCompressedBufferStateSize() const { return static_cast<DWORD>(m_state.size()); }
DWORD CompressedBuffer::GetCompressedBufferStateDword() const { return GetCompressedBufferStateSize(); }
ByteBuffer CompressedBuffer::GetCompressedBufferState() const { return m_state; }

unsigned char const* CompressedBuffer::GetCompressedBufferStateLpbyte() const {
  return m_state.empty() ? nullptr : m_state.data();
}

LONG CompressedBuffer::GetOriginalDataSize() const { return m_originalSize; }

void CompressedBuffer::GetOriginalData(ByteBuffer& out) const {
  if (m_originalSize <= 0) {
    out.clear();
    return;
  }
  // MSZIP expands at most about a thousand times; a larger recorded size is damage, refused
  // before the output is allocated.
  std::uint64_t plausible = static_cast<std::uint64_t>(m_state.size()) * 1100 + 65536;
  if (m_originalSize > kMaximumOriginalSize || static_cast<std::uint64_t>(m_originalSize) > plausible) {
    TLM_COMPRESSION_THROW(ExceptionCompression, u"CompressedBuffer::GetOriginalData");
  }
  ByteBuffer expanded;
  UncompressData(m_state, m_originalSize, expanded);
  out.swap(expanded);
}

void CompressedBuffer::Store(ByteBuffer const& bytes) {
  Store(const_cast<unsigned char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

void CompressedBuffer::Store(unsigned char* const bytes, DWORD length) {
  if (length > static_cast<DWORD>(kMaximumOriginalSize)) {
    TLM_COMPRESSION_THROW(ExceptionCompression, u"CompressedBuffer::Store");
  }
  // Compress aside, so that a failure leaves the buffer as it was.
  ByteBuffer state;
  if (length != 0) CompressData(bytes, length, state, m_compressionParameter);
  m_state.swap(state);
  AddFooterInfo(static_cast<LONG>(length), m_compressionParameter, m_format);
  m_originalSize = static_cast<LONG>(length);
}

void CompressedBuffer::GetCompressedData(ByteBuffer& out) const {
  std::size_t footer = GetSizeOfFooterInfo();
  out.assign(m_state.begin(), m_state.size() > footer ? m_state.end() - static_cast<std::ptrdiff_t>(footer)
                                                      : m_state.begin());
}

void CompressedBuffer::InitializeWithCompressedBufferState(ByteBuffer const& state) { InitializeFromState(state, true); }

bool CompressedBuffer::TryToInitializeWithCompressedBufferState(ByteBuffer const& state) {
  try {
    return InitializeFromState(state, false);
  } catch (...) {
    return false;
  }
}

bool CompressedBuffer::InitializeFromState(ByteBuffer const& state, bool raise) {
  LONG size = 0;
  int parameter = -1;
  CompressionFormatEnum format = static_cast<CompressionFormatEnum>(0);
  unsigned int footerSize = 0;
  if (!GetFooterInfo(state, size, parameter, format, footerSize, raise)) return false;
  ByteBuffer data(state.begin(), state.end() - static_cast<std::ptrdiff_t>(footerSize));
  if (footerSize == GetSizeOf37FooterInfo()) format = FormatOfData(data.data(), data.size());
  if (!ConvertCompressedDataToNativeFormat(format, parameter, size, data, raise)) return false;
  m_originalSize = size;
  m_compressionParameter = parameter;
  m_state.swap(data);
  AddFooterInfo(m_originalSize, m_compressionParameter, m_format);
  return true;
}

void CompressedBuffer::AddFooterInfo(LONG size, int parameter, CompressionFormatEnum format) {
  m_state.push_back(static_cast<unsigned char>(format));
  PutBigEndian(m_state, static_cast<std::uint32_t>(parameter));
  PutBigEndian(m_state, static_cast<std::uint32_t>(size));
  m_state.insert(m_state.end(), m_skrchSignatureBytes, m_skrchSignatureBytes + 4);
}

bool CompressedBuffer::GetFooterInfo(ByteBuffer const& buffer, LONG& size, int& parameter,
                                     CompressionFormatEnum& format, unsigned int& footerSize, bool raise) const {
  std::size_t const length = buffer.size();
  unsigned char const* end = buffer.data() + length;
  bool current = false, form40 = false, form37 = false;
  if (length >= GetSizeOf37FooterInfo()) {
    current = std::memcmp(end - 4, m_skrchSignatureBytes, 4) == 0;
    form40 = std::memcmp(end - 4, m_skrchSignatureBytes40, 4) == 0;
    form37 = std::memcmp(end - 4, m_skrchSignatureBytes37, 4) == 0;
  }
  if (!current && !form40 && !form37) {
    if (raise) TLM_COMPRESSION_THROW(ExceptionMissingOrBadCompressedBufferFooter, u"CompressedBuffer::GetFooterInfo");
    return false;
  }
  size = static_cast<LONG>(GetBigEndian(end - 8));
  if (current && length >= GetSizeOfFooterInfo()) {
    parameter = static_cast<int>(GetBigEndian(end - 12));
    format = static_cast<CompressionFormatEnum>(end[-13]);
    footerSize = GetSizeOfFooterInfo();
  } else if (form40 && length >= GetSizeOf40FooterInfo()) {
    parameter = static_cast<int>(GetBigEndian(end - 12));
    format = eZlibCompressionFormat;
    footerSize = GetSizeOf40FooterInfo();
  } else {
    parameter = -1;
    footerSize = GetSizeOf37FooterInfo();
  }
  return true;
}
