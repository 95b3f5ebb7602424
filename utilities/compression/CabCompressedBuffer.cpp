// CabCompressedBuffer: compressed buffers as one-file MSZIP cabinets made in memory, with the
// conversion of zlib data that earlier versions stored.
#include "CabCompressedBuffer.h"

#include "CabBufferAsFile.h"
#include "CabCompressionContext.h"
#include "CabDecompressionContext.h"
#include "CompressionThrow.h"
#include "TalmoException.h"

CriticalResource CabCompressedBuffer::m_scCabCompressedBufferResource(u"CabCompressedBuffer");

namespace {

constexpr char kUncompressedName[] = "//Uncompressed-Data//";
constexpr char kCompressedName[] = "//Compressed-Data//";
constexpr LONG kLargestZlibSize = 32767;

void Put16(ByteBuffer& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(ByteBuffer& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

CabCompressedBuffer::CabCompressedBuffer() : CompressedBuffer(eCabCompressionFormat, -1) {}
CabCompressedBuffer::CabCompressedBuffer(CabCompressedBuffer const& other) = default;
CabCompressedBuffer& CabCompressedBuffer::operator=(CabCompressedBuffer const& other) = default;
CabCompressedBuffer::~CabCompressedBuffer() = default;

CabCompressedBuffer::CabCompressedBuffer(ByteBuffer const& state) : CabCompressedBuffer() {
  InitializeWithCompressedBufferState(state);
}

CabCompressedBuffer::CabCompressedBuffer(ByteBuffer const& state, bool& succeeded) : CabCompressedBuffer() {
  succeeded = TryToInitializeWithCompressedBufferState(state);
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithBufferState(ByteBuffer const& state) {
  return std::unique_ptr<CabCompressedBuffer>(new CabCompressedBuffer(state));
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithUncompressedData(ByteBuffer const& bytes, int) {
  auto buffer = std::make_unique<CabCompressedBuffer>();
  buffer->Store(bytes);
  return buffer;
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithCompressedData(ByteBuffer const& cabinet) {
  ByteBuffer raw;
  UncompressBuffer(cabinet, raw);
  return CreateWithUncompressedData(raw, -1);
}

bool CabCompressedBuffer::TryToUncompressStateData(ByteBuffer& buffer) {
  try {
    bool succeeded = false;
    CabCompressedBuffer compressed(buffer, succeeded);
    if (!succeeded) return false;
    compressed.GetOriginalData(buffer);
    return true;
  } catch (...) {
    return false;
  }
}

std::unique_ptr<CompressedBuffer> CabCompressedBuffer::Clone() const {
  return std::make_unique<CabCompressedBuffer>(*this);
}

void CabCompressedBuffer::CompressBuffer(unsigned char* const bytes, DWORD length, ByteBuffer& out, int) {
  OwnedCriticalResource lock(m_scCabCompressedBufferResource, "CabCompressedBuffer::CompressBuffer");
  CabBufferAsFile input(kUncompressedName, bytes, static_cast<LONG>(length), static_cast<LONG>(length), nullptr, true);
  CabBufferAsFile output(kCompressedName, out, nullptr, true);
  CabCompressionContext context(input, output);
  context.CompressSourceFile();
}

void CabCompressedBuffer::UncompressBuffer(ByteBuffer const& in, ByteBuffer& out, LONG largest) {
  OwnedCriticalResource lock(m_scCabCompressedBufferResource, "CabCompressedBuffer::UncompressBuffer");
  ByteBuffer expanded;
  {
    CabBufferAsFile input(kCompressedName, const_cast<unsigned char*>(in.data()), static_cast<LONG>(in.size()),
                          static_cast<LONG>(in.size()), nullptr, true);
    CabBufferAsFile output(kUncompressedName, expanded, nullptr, true);
    output.LimitGrowth(largest);
    CabDecompressionContext context(input, output);
    context.DecompressSourceFile();
  }
  out.swap(expanded);
}

void CabCompressedBuffer::UncompressBufferBounded(ByteBuffer const& in, ByteBuffer& out, LONG limit) {
  OwnedCriticalResource lock(m_scCabCompressedBufferResource, "CabCompressedBuffer::UncompressBuffer");
  // A fixed extent of `limit` bytes: the expansion cannot write past the recorded size.
  ByteBuffer expanded(static_cast<std::size_t>(limit) + 1, 0);  // one spare byte: an array even when empty
  expanded.resize(static_cast<std::size_t>(limit));
  LONG written = 0;
  {
    CabBufferAsFile input(kCompressedName, const_cast<unsigned char*>(in.data()), static_cast<LONG>(in.size()),
                          static_cast<LONG>(in.size()), nullptr, true);
    CabBufferAsFile output(kUncompressedName, expanded.data(), limit, 0, nullptr, true);
    CabDecompressionContext context(input, output);
    context.DecompressSourceFile();
    written = output.GetDataLength();
  }
  if (written != limit) TLM_COMPRESSION_THROW(ExceptionCompression, u"CabCompressedBuffer::UncompressBuffer");
  out.swap(expanded);
}

void CabCompressedBuffer::CompressData(unsigned char* const bytes, DWORD length, ByteBuffer& out,
                                       int parameter) const {
  CompressBuffer(bytes, length, out, parameter);
}

void CabCompressedBuffer::UncompressData(ByteBuffer const& in, LONG size, ByteBuffer& out) const {
  if (size <= 0) {
    out.clear();
    return;
  }
  UncompressBufferBounded(in, out, size);
}

bool CabCompressedBuffer::ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter, LONG size,
                                                              ByteBuffer& data, bool raise) const {
  if (format == eCabCompressionFormat) return true;
  if (format == eZlibCompressionFormat && size >= 0 && size <= kLargestZlibSize) {
    try {
      ByteBuffer wrapped;
      MakeZlibDataLookLikeCabinetData(data, size, wrapped);
      ByteBuffer raw;
      UncompressBufferBounded(wrapped, raw, size);
      ByteBuffer converted;
      if (!raw.empty()) CompressBuffer(raw.data(), static_cast<DWORD>(raw.size()), converted, parameter);
      data.swap(converted);
      return true;
    } catch (std::exception const& exception) {
      if (!raise) return false;
      TalmoException::DisplayExceptionMessage(
          false, false, &exception, CXString(u"" __FILE__), __LINE__,
          CXString(u"CabCompressedBuffer::ConvertCompressedDataToNativeFormat"), nullptr, nullptr, CXString(),
          TalmoUtilities::SafeFormatString(
              u"Exception thrown while trying to convert the ZLIB data into CAB format. Original data size was %ld "
              u"bytes. Note that original Zlib data > 32K (%ld) bytes will always fail when trying to use "
              u"CabCompressedBuffer.",
              size, kLargestZlibSize));
    }
  }
  if (raise) {
    TLM_COMPRESSION_THROW(ExceptionIncompatibleCompressionFormat,
                          u"CabCompressedBuffer::ConvertCompressedDataToNativeFormat");
  }
  return false;
}

void CabCompressedBuffer::MakeZlibDataLookLikeCabinetData(ByteBuffer const& zlib, LONG size, ByteBuffer& out) const {
  // The zlib header's two bytes give way to the MSZIP block signature.
  ByteBuffer body(zlib.size() > 2 ? zlib.size() : 2, 0);
  body[0] = 'C';
  body[1] = 'K';
  if (zlib.size() > 2) std::copy(zlib.begin() + 2, zlib.end(), body.begin() + 2);
  if (body.size() > 65535 || size > 65535 || size < 0) return;
  auto const bodyLength = static_cast<std::uint32_t>(body.size());
  out.insert(out.end(), {'M', 'S', 'C', 'F'});
  Put32(out, 0);
  Put32(out, bodyLength + 91);
  Put32(out, 0);
  Put32(out, 44);
  Put32(out, 0);
  out.push_back(3);
  out.push_back(1);
  Put16(out, 1);
  Put16(out, 1);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 83);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, 0);
  Put16(out, 0);
  Put16(out, 0x226C);
  Put16(out, 0x59BA);
  Put16(out, 0);
  out.insert(out.end(), kUncompressedName, kUncompressedName + sizeof kUncompressedName);
  out.push_back(0);
  Put32(out, 0);
  Put16(out, static_cast<std::uint16_t>(bodyLength));
  Put16(out, static_cast<std::uint16_t>(size));
  out.append(body);
}
