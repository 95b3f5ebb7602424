// JpegCompressor: JPEG compression of watermark rows for PCL XL through libjpeg, into a private
// temporary file that is read back once the image is complete.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "ByteBuffer.h"

/// One image at a time: rows are handed over in any number of calls, the compressed image comes
/// back after the last one. The temporary file is made exclusively (mode 0600) in the user's
/// temporary folder and deleted by this object.
class JpegCompressor {
 public:
  /// The write of one attempt; tests put a failing one in its place.
  using WriteFunction = ssize_t (*)(int fd, void const* bytes, size_t count, void* context);

  JpegCompressor();
  ~JpegCompressor();
  JpegCompressor(JpegCompressor const&) = delete;
  JpegCompressor& operator=(JpegCompressor const&) = delete;

  /// Ends any image in progress and deletes the temporary file.
  void Reset();
  /// Closes and deletes an earlier file, clears the counters and makes a new file; false when
  /// it cannot be made.
  bool OpenTempFile();
  /// Compresses `rowCount` rows of `width` pixels (three bytes a pixel in colour, else one) of
  /// an image `height` rows high. 0 while rows are still missing; after the last row the size of
  /// the compressed image, which replaces `output`, or -1 when it is not smaller than the rows,
  /// or anything failed (the caller then sends the rows uncompressed).
  int CompressRows(unsigned char const* rows, int rowCount, int width, int height, bool colour, ByteBuffer& output);

  /// Writes the pending bytes (three attempts): 0 when done or none pending, -1 when the file is
  /// not open or every attempt failed (the bytes stay pending).
  int FlushTempFile();
  /// Flushes, then moves to `position` from the start: the new position, or -1.
  int SeekTempFile(long position);
  /// Writes `count` bytes (three attempts): `count`, or -1 when the file is not open or the
  /// bytes could not all be written.
  int WriteTempFile(unsigned char const* bytes, int count);

  /// The current position and the largest one written (the file's size).
  long Position() const { return m_position; }
  long Size() const { return m_size; }
  /// The pending-bytes area that libjpeg fills, and its count.
  static constexpr int kPendingCapacity = 2048;
  unsigned char* Pending() { return m_pending; }
  int& PendingCount() { return m_pendingCount; }
  /// The temporary file's name while one is open.
  std::string const& TempFileName() const { return m_name; }

  void SetWriteFunction(WriteFunction write, void* context);

 private:
  struct Compression;

  void CloseTempFile();
  bool StartImage(int width, int height, bool colour);
  void EndImage();
  int ReadBack(ByteBuffer& output);
  // One write attempt through the write function.
  ssize_t WriteOnce(void const* bytes, size_t count);

  int m_fd = -1;
  std::string m_name;
  bool m_open = false;
  long m_position = 0;
  long m_size = 0;
  long m_bytesRead = 0;
  unsigned char m_pending[kPendingCapacity] = {};
  int m_pendingCount = 0;
  std::unique_ptr<Compression> m_compression;
  WriteFunction m_write = nullptr;
  void* m_writeContext = nullptr;
};
