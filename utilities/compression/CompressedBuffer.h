// CompressedBuffer: the self-describing compressed form of a byte block, the compressed data
// followed by a footer recording the format, a compression parameter and the original size.
#pragma once

#include <memory>

#include "ByteBuffer.h"
#include "tlmwin/types.h"

/// The abstract owner of a compressed buffer state and of its footer rules. The 32-bit footer
/// fields are big-endian.
class CompressedBuffer {
 public:
  /// 1: zlib stream (older versions); 2: Microsoft cabinet (the native form).
  enum CompressionFormatEnum : int { eZlibCompressionFormat = 1, eCabCompressionFormat = 2 };

  virtual ~CompressedBuffer();
  /// A copy of this buffer.
  virtual std::unique_ptr<CompressedBuffer> Clone() const = 0;
  /// Does nothing.
  virtual void Dump() const;

  /// Number of bytes in the state.
  DWORD GetCompressedBufferStateSize() const;
  /// The same as GetCompressedBufferStateSize.
  DWORD GetCompressedBufferStateDword() const;
  /// A copy of the state (compressed data and footer).
  ByteBuffer GetCompressedBufferState() const;
  /// The first byte of the state, null when it has no storage.
  unsigned char const* GetCompressedBufferStateLpbyte() const;
  /// The number of bytes before compression.
  LONG GetOriginalDataSize() const;
  /// Replaces `out` by the uncompressed data; `out` is left as it was when decompression fails.
  void GetOriginalData(ByteBuffer& out) const;
  /// Compresses and keeps the given bytes.
  void Store(ByteBuffer const& bytes);
  void Store(unsigned char* const bytes, DWORD length);

  /// The largest original size a state may record (bounded before anything is allocated).
  static constexpr LONG kMaximumOriginalSize = 256 * 1024 * 1024;

  static char const m_skrchSignatureBytes[4];    // "COM5"
  static char const m_skrchSignatureBytes40[4];  // "COM4"
  static char const m_skrchSignatureBytes37[4];  // "COMP"

 protected:
  CompressedBuffer(CompressionFormatEnum format, int parameter);
  CompressedBuffer(CompressedBuffer const& other);
  CompressedBuffer& operator=(CompressedBuffer const& other);

  /// Compresses `length` bytes into `out` (appending from its start).
  virtual void CompressData(unsigned char* const bytes, DWORD length, ByteBuffer& out, int parameter) const = 0;
  /// Expands the data of `in` (of `size` original bytes) into `out`.
  virtual void UncompressData(ByteBuffer const& in, LONG size, ByteBuffer& out) const = 0;
  /// Turns `data` of `format` into the native form; false (or a raise with `raise`) when it cannot.
  virtual bool ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter, LONG size,
                                                   ByteBuffer& data, bool raise) const = 0;

  /// The state without its last 13 bytes.
  void GetCompressedData(ByteBuffer& out) const;
  /// Takes a serialised state; raises ExceptionMissingOrBadCompressedBufferFooter or the
  /// conversion's exception.
  void InitializeWithCompressedBufferState(ByteBuffer const& state);
  /// The same, answering false instead of raising.
  bool TryToInitializeWithCompressedBufferState(ByteBuffer const& state);

 private:
  bool InitializeFromState(ByteBuffer const& state, bool raise);
  void AddFooterInfo(LONG size, int parameter, CompressionFormatEnum format);
  bool GetFooterInfo(ByteBuffer const& buffer, LONG& size, int& parameter, CompressionFormatEnum& format,
                     unsigned int& footerSize, bool raise) const;
  static unsigned int GetSizeOfFooterInfo() { return 13; }
  static unsigned int GetSizeOf40FooterInfo() { return 12; }
  static unsigned int GetSizeOf37FooterInfo() { return 8; }

  ByteBuffer m_state;
  LONG m_originalSize = 0;
  int m_compressionParameter = -1;
  CompressionFormatEnum m_format = eCabCompressionFormat;
};
