// JpegCompressor: libjpeg's compression of watermark rows through a destination manager that
// writes the pending-bytes area of a private temporary file, and that file's three operations.
#include "JpegCompressor.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// The platform layer declares INT32 already; libjpeg's public interface does not use its own.
#define XMD_H
#include <jpeglib.h>

#include "tlmwin/files.h"
#include "tlmwin/paths.h"

namespace {

constexpr int kQuality = 83;
constexpr int kAttempts = 3;
constexpr int kMaxDimension = 65500;  // libjpeg's JPEG_MAX_DIMENSION

ssize_t PosixWrite(int fd, void const* bytes, size_t count, void*) { return ::write(fd, bytes, count); }

}  // namespace

// libjpeg's state for one image, with the destination manager that knows its compressor.
struct JpegCompressor::Compression {
  // The manager must stay the first member: libjpeg hands the callbacks only info->dest, and they
  // cast that pointer back to a Destination to reach the owner and the failure mark.
  struct Destination {
    jpeg_destination_mgr manager;
    JpegCompressor* owner;
    bool failed;
  };
  // Laid out like Destination, with libjpeg's part first, so that ErrorExit can cast info->err
  // back and find the jump buffer. The buffer must have been filled by a setjmp whose function is
  // still running when libjpeg reports an error.
  struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
  };

  jpeg_compress_struct info{};
  ErrorManager error{};
  Destination destination{};
  // Set once jpeg_create_compress has returned; EndImage destroys the libjpeg object only then, so
  // an error during creation does not destroy a half-made one.
  bool created = false;
  int width = 0;
  int height = 0;
  int components = 0;
  int rowsWritten = 0;

  static void InitDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->owner->PendingCount() = 0;
    info->dest->next_output_byte = destination->owner->Pending();
    info->dest->free_in_buffer = kPendingCapacity;
  }
  // The pending area is full: it goes to the file; a failure is remembered and the image is lost.
  static boolean EmptyBuffer(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    JpegCompressor& owner = *destination->owner;
    // libjpeg calls this when the whole area is used, and free_in_buffer is not to be relied on at
    // this moment, so the count is the full capacity.
    owner.PendingCount() = kPendingCapacity;
    if (owner.FlushTempFile() < 0) {
      destination->failed = true;
      // FlushTempFile keeps the bytes pending after a failure. They are dropped here so that the
      // area can be refilled; CompressRows later sees the failed mark and refuses the file.
      owner.PendingCount() = 0;
    }
    info->dest->next_output_byte = owner.Pending();
    info->dest->free_in_buffer = kPendingCapacity;
    return TRUE;
  }
  static void TermDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    JpegCompressor& owner = *destination->owner;
    // The last part may be short: with 1500 bytes still free, 2048 - 1500 = 548 bytes are written.
    // They go straight from the area to the file, without passing through the pending count.
    int used = kPendingCapacity - static_cast<int>(info->dest->free_in_buffer);
    if (used > 0 && owner.WriteTempFile(owner.Pending(), used) < 0) destination->failed = true;
  }
  // libjpeg must not end the process: its errors come back to the call that caused them.
  static void ErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(error->jump, 1);
  }
  static void OutputMessage(j_common_ptr) {}
};

JpegCompressor::JpegCompressor() : m_write(PosixWrite) {}

JpegCompressor::~JpegCompressor() { Reset(); }

void JpegCompressor::SetWriteFunction(WriteFunction write, void* context) {
  m_write = write ? write : PosixWrite;
  m_writeContext = context;
}

void JpegCompressor::Reset() {
  EndImage();
  CloseTempFile();
  m_bytesRead = 0;
  m_pendingCount = 0;
}

void JpegCompressor::CloseTempFile() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_name.empty()) ::unlink(m_name.c_str());
  m_fd = -1;
  m_name.clear();
  m_open = false;
  m_position = 0;
  m_size = 0;
}

bool JpegCompressor::OpenTempFile() {
  CloseTempFile();
  m_bytesRead = 0;
  m_pendingCount = 0;
  WCHAR folder[MAX_PATH] = {};
  DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return false;
  std::string pattern = (tlm::platform::MapPath(std::u16string_view(folder, length)) / "JPGXXXXXX").string();
  // mkstemp: a new file of this user only (0600), never one planted at the name.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  m_fd = fd;
  m_name = pattern;
  m_open = true;
  return true;
}

ssize_t JpegCompressor::WriteOnce(void const* bytes, size_t count) { return m_write(m_fd, bytes, count, m_writeContext); }

int JpegCompressor::FlushTempFile() {
  if (!m_open) return -1;
  if (m_pendingCount <= 0) return 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    ssize_t written = WriteOnce(m_pending, static_cast<size_t>(m_pendingCount));
    // Only a complete write counts. After 2000 of 2048 bytes the position is unchanged, and the
    // next attempt writes the 2048 bytes again over the same place.
    if (written == m_pendingCount) {
      m_position += written;
      if (m_position > m_size) m_size = m_position;
      m_pendingCount = 0;
      return 0;
    }
    // A partial or failed attempt starts again where the file stood.
    ::lseek(m_fd, m_position, SEEK_SET);
  }
  return -1;
}

int JpegCompressor::SeekTempFile(long position) {
  if (!m_open) return -1;
  // Pending bytes belong at the old position, so they are written before the move; if that fails
  // the position stays as it was.
  if (FlushTempFile() < 0) return -1;
  if (position < 0 || ::lseek(m_fd, position, SEEK_SET) < 0) return -1;
  m_position = position;
  return static_cast<int>(position);
}

int JpegCompressor::WriteTempFile(unsigned char const* bytes, int count) {
  if (!m_open) return -1;
  if (count <= 0) return 0;
  if (!bytes) return -1;
  int total = 0;
  for (int attempt = 0; attempt < kAttempts && total < count; ++attempt) {
    // Unlike FlushTempFile, this keeps the progress of a partial write: 600 of 1000 bytes leave
    // 400 for the next attempt.
    ssize_t written = WriteOnce(bytes + total, static_cast<size_t>(count - total));
    if (written > 0) {
      total += static_cast<int>(written);
      m_position += written;
      if (m_position > m_size) m_size = m_position;
    }
    if (total < count) ::lseek(m_fd, m_position, SEEK_SET);
  }
  return total == count ? total : -1;
}

bool JpegCompressor::StartImage(int width, int height, bool colour) {
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return false;
  if (!OpenTempFile()) return false;
  m_compression = std::make_unique<Compression>();
  Compression& c = *m_compression;
  c.width = width;
  c.height = height;
  c.components = colour ? 3 : 1;
  c.info.err = jpeg_std_error(&c.error.manager);
  c.error.manager.error_exit = Compression::ErrorExit;
  c.error.manager.output_message = Compression::OutputMessage;
  // An error raised by libjpeg from here to the end of the function returns to this point. It
  // stands before jpeg_create_compress because creation can already fail.
  if (setjmp(c.error.jump)) {
    EndImage();
    return false;
  }
  jpeg_create_compress(&c.info);
  c.created = true;
  c.destination.owner = this;
  c.destination.manager.init_destination = Compression::InitDestination;
  c.destination.manager.empty_output_buffer = Compression::EmptyBuffer;
  c.destination.manager.term_destination = Compression::TermDestination;
  c.info.dest = &c.destination.manager;
  c.info.image_width = static_cast<JDIMENSION>(width);
  c.info.image_height = static_cast<JDIMENSION>(height);
  c.info.input_components = c.components;
  c.info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first, and they set a quality of their
  // own, so jpeg_set_quality comes after them.
  jpeg_set_defaults(&c.info);
  jpeg_set_quality(&c.info, kQuality, TRUE);
  jpeg_start_compress(&c.info, TRUE);
  return true;
}

void JpegCompressor::EndImage() {
  if (!m_compression) return;
  if (m_compression->created) jpeg_destroy_compress(&m_compression->info);
  m_compression.reset();
}

int JpegCompressor::ReadBack(ByteBuffer& output) {
  long size = m_size;
  if (SeekTempFile(0) < 0) return -1;
  ByteBuffer bytes(static_cast<size_t>(size), 0);
  m_bytesRead = 0;
  while (m_bytesRead < size) {
    ssize_t n = ::read(m_fd, bytes.data() + m_bytesRead, static_cast<size_t>(size - m_bytesRead));
    // A read of zero bytes before the recorded size means the file is shorter than expected, and
    // counts as failure; output is replaced only after a complete read.
    if (n <= 0) return -1;
    m_bytesRead += n;
  }
  m_position = size;
  output = std::move(bytes);
  return static_cast<int>(size);
}

int JpegCompressor::CompressRows(unsigned char const* rows, int rowCount, int width, int height, bool colour,
                                 ByteBuffer& output) {
  if (!m_compression || !m_open) {
    if (!StartImage(width, height, colour)) return -1;
  }
  Compression& c = *m_compression;
  if (rows && rowCount > 0) {
    // Rows beyond the image height are ignored: with 96 of 100 rows written, a call with 8 rows
    // takes 4.
    int take = rowCount < c.height - c.rowsWritten ? rowCount : c.height - c.rowsWritten;
    std::size_t stride = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.components);
    // The jump target set in StartImage ended with that call, so a new one is needed before
    // libjpeg is called here.
    if (setjmp(c.error.jump)) {
      EndImage();
      return -1;
    }
    for (int i = 0; i < take; ++i) {
      JSAMPROW row = const_cast<JSAMPROW>(rows + stride * static_cast<std::size_t>(i));
      jpeg_write_scanlines(&c.info, &row, 1);
    }
    c.rowsWritten += take;
  }
  if (c.rowsWritten < c.height) return 0;
  if (setjmp(c.error.jump)) {
    EndImage();
    return -1;
  }
  jpeg_finish_compress(&c.info);
  // EndImage frees the compression that c refers to, so the mark and the uncompressed size are
  // copied first. A colour image of 200 by 100 pixels has 200 * 3 * 100 = 60000 raw bytes, and a
  // file of that size or more is rejected.
  bool failed = c.destination.failed;
  long raw = static_cast<long>(c.width) * c.components * c.height;
  EndImage();
  // A file that lost bytes holds no valid image: the rows go uncompressed.
  if (failed || m_size >= raw) return -1;
  return ReadBack(output);
}
