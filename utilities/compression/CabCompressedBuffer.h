// CabCompressedBuffer: the compressed buffer whose data is a one-file MSZIP cabinet made in memory,
// which also reads the older footers and zlib data of earlier versions.
#pragma once

#include <memory>

#include "ByteBuffer.h"
#include "CompressedBuffer.h"
#include "CriticalResource.h"
#include "tlmwin/types.h"

/// The cabinet kind of compressed buffer (format 2, parameter -1).
class CabCompressedBuffer : public CompressedBuffer {
 public:
  CabCompressedBuffer();
  CabCompressedBuffer(CabCompressedBuffer const& other);
  CabCompressedBuffer& operator=(CabCompressedBuffer const& other);
  ~CabCompressedBuffer() override;

  /// A new buffer from a serialised state; raises on a bad footer or an incompatible format.
  static std::unique_ptr<CabCompressedBuffer> CreateWithBufferState(ByteBuffer const& state);
  /// A new buffer into which `bytes` are stored.
  static std::unique_ptr<CabCompressedBuffer> CreateWithUncompressedData(ByteBuffer const& bytes, int parameter);
  /// A new buffer holding the contents of the given cabinet.
  static std::unique_ptr<CabCompressedBuffer> CreateWithCompressedData(ByteBuffer const& cabinet);
  /// Replaces a serialised state in `buffer` by its original data; false (buffer unchanged) when
  /// it is no state or cannot be expanded.
  static bool TryToUncompressStateData(ByteBuffer& buffer);
  /// Compresses `length` bytes into a cabinet written from the first byte of `out`.
  static void CompressBuffer(unsigned char* const bytes, DWORD length, ByteBuffer& out, int parameter);
  /// Expands the cabinet `in` into `out`; raises (`out` unchanged) when it would expand past
  /// `largest` bytes.
  static void UncompressBuffer(ByteBuffer const& in, ByteBuffer& out, LONG largest = 0x7FFFFFFF);

  using CompressedBuffer::GetCompressedData;
  std::unique_ptr<CompressedBuffer> Clone() const override;

  /// Held for every compression and decompression: one runs in the process at a time.
  static CriticalResource m_scCabCompressedBufferResource;

 protected:
  void CompressData(unsigned char* const bytes, DWORD length, ByteBuffer& out, int parameter) const override;
  void UncompressData(ByteBuffer const& in, LONG size, ByteBuffer& out) const override;
  bool ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter, LONG size, ByteBuffer& data,
                                           bool raise) const override;

 private:
  explicit CabCompressedBuffer(ByteBuffer const& state);
  CabCompressedBuffer(ByteBuffer const& state, bool& succeeded);
  void MakeZlibDataLookLikeCabinetData(ByteBuffer const& zlib, LONG size, ByteBuffer& out) const;
  static void UncompressBufferBounded(ByteBuffer const& in, ByteBuffer& out, LONG limit);
};
