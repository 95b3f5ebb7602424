// LoadImageAsDib: a watermark's picture file (BMP, JPEG, PNG or GIF) read whole into global
// memory, loaded as an OLE picture and its bitmap read back with GetDIBits into a packed DIB.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CBmpWaterMark.h"
#include "tlmwin/gdi.h"
#include "tlmwin/windows.h"

namespace {

// A picture file larger than this holds more than the decoders accept.
constexpr unsigned long long kMaxPictureFile = tlm::platform::kMaxPicturePixelBytes + (1ull << 20);

template <class T>
struct Released {
  T* object = nullptr;
  ~Released() {
    if (object) object->Release();
  }
};

// The file's bytes in a movable block, or null: only a plain file (a pipe or a device could hold
// the read forever), within the bound, read whole.
HGLOBAL ReadWholeFile(LPCWSTR path, DWORD& count) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || !file) return nullptr;
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
      static_cast<unsigned long long>(size.QuadPart) > kMaxPictureFile)
    return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart));
  if (!block) return nullptr;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  std::size_t got = 0;
  std::size_t const total = static_cast<std::size_t>(size.QuadPart);
  while (bytes && got < total) {
    DWORD n = 0;
    DWORD const want = static_cast<DWORD>(std::min<std::size_t>(total - got, 1u << 24));
    if (!ReadFile(file, bytes + got, want, &n, nullptr) || n == 0) break;
    got += n;
  }
  GlobalUnlock(block);
  if (!bytes || got != total) {
    GlobalFree(block);
    return nullptr;
  }
  count = static_cast<DWORD>(total);
  return block;
}

// ---- Headers ------------------------------------------------------------------------------

// The longest side a decoder takes.
constexpr std::uint64_t kMaxSide = 1u << 20;

// Bytes of a plain file at offsets, through one open handle.
class HeaderReader {
 public:
  explicit HeaderReader(LPCWSTR path)
      : m_file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER size{};
    if (m_file == INVALID_HANDLE_VALUE || !m_file || GetFileType(m_file) != FILE_TYPE_DISK ||
        !GetFileSizeEx(m_file, &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > kMaxPictureFile)
      return;
    m_size = static_cast<std::uint64_t>(size.QuadPart);
  }
  ~HeaderReader() {
    if (m_file != INVALID_HANDLE_VALUE && m_file) CloseHandle(m_file);
  }
  HeaderReader(HeaderReader const&) = delete;
  HeaderReader& operator=(HeaderReader const&) = delete;

  /// The file's size; 0 when it is no plain file within the bound.
  std::uint64_t Size() const { return m_size; }
  /// `count` bytes at `offset`, all of them or false.
  bool Read(std::uint64_t offset, unsigned char* to, DWORD count) const {
    if (offset > m_size || count > m_size - offset) return false;
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(m_file, at, nullptr, FILE_BEGIN)) return false;
    for (DWORD got = 0; got < count;) {
      DWORD n = 0;
      if (!ReadFile(m_file, to + got, count - got, &n, nullptr) || n == 0) return false;
      got += n;
    }
    return true;
  }

 private:
  HANDLE m_file;
  std::uint64_t m_size = 0;
};

std::uint32_t Le32(unsigned char const* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t Le16(unsigned char const* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Be32(unsigned char const* p) { return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint16_t Be16(unsigned char const* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Whether pixels of these sides fit what the decoders take.
bool SidesFit(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height * 4 <= tlm::platform::kMaxPicturePixelBytes;
}

// An uncompressed BMP with a 40-byte (or larger) header, its colour table before its rows and its
// rows within the file.
bool BmpFits(HeaderReader const& file) {
  unsigned char h[54];
  if (!file.Read(0, h, sizeof h)) return false;
  std::uint32_t const rowsAt = Le32(h + 10), headerSize = Le32(h + 14);
  auto const width = static_cast<std::int32_t>(Le32(h + 18)), rawHeight = static_cast<std::int32_t>(Le32(h + 22));
  unsigned const bits = Le16(h + 28);
  std::uint32_t const compression = Le32(h + 30), used = Le32(h + 46);
  if (headerSize < 40 || headerSize > file.Size() - 14 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN ||
      compression != 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  std::uint64_t const height = static_cast<std::uint64_t>(rawHeight < 0 ? -static_cast<std::int64_t>(rawHeight) : rawHeight);
  std::uint64_t const colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
  if (colours > 256 || 14 + headerSize + colours * 4 > rowsAt || rowsAt > file.Size()) return false;
  if (!SidesFit(static_cast<std::uint64_t>(width), height)) return false;
  std::uint64_t const stride = (static_cast<std::uint64_t>(bits) * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  return stride * height <= file.Size() - rowsAt;
}

// A PNG whose first chunk is a whole IHDR.
bool PngFits(HeaderReader const& file) {
  unsigned char h[24];
  if (!file.Read(0, h, sizeof h)) return false;
  return Be32(h + 8) == 13 && std::memcmp(h + 12, "IHDR", 4) == 0 && SidesFit(Be32(h + 16), Be32(h + 20));
}

// The most extension sub-blocks read before a GIF's first image: every one is a read, and real
// files hold a handful (a comment, an application block, a few of metadata).
constexpr int kMaxGifSubBlocks = 65536;

// A GIF: the logical screen, or when it has no size, the first image's extent.
bool GifFits(HeaderReader const& file) {
  unsigned char h[13];
  if (!file.Read(0, h, sizeof h)) return false;
  std::uint64_t const screenWidth = Le16(h + 6), screenHeight = Le16(h + 8);
  std::uint64_t at = 13 + ((h[10] & 0x80) ? 3u << ((h[10] & 7) + 1) : 0);
  // The blocks before the first image: extensions of sub-blocks ending in an empty one.
  int subBlocks = 0;
  for (int blocks = 0; blocks < 4096; ++blocks) {
    unsigned char b[10];
    if (!file.Read(at, b, 1)) return false;
    if (b[0] == 0x2C) {
      if (!file.Read(at, b, 10)) return false;
      std::uint64_t const left = Le16(b + 1), top = Le16(b + 3), width = Le16(b + 5), height = Le16(b + 7);
      if (width == 0 || height == 0) return false;
      return SidesFit(screenWidth ? screenWidth : left + width, screenHeight ? screenHeight : top + height);
    }
    if (b[0] != 0x21) return false;
    at += 2;
    for (;;) {
      if (++subBlocks > kMaxGifSubBlocks || !file.Read(at, b, 1)) return false;
      at += 1 + b[0];
      if (b[0] == 0) break;
    }
  }
  return false;
}

// A JPEG whose markers lead to a frame header (SOF) before the scan.
bool JpegFits(HeaderReader const& file) {
  std::uint64_t at = 2;
  for (int markers = 0; markers < 4096; ++markers) {
    unsigned char m[2];
    if (!file.Read(at, m, 2) || m[0] != 0xFF) return false;
    if (m[1] == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if ((m[1] >= 0xD0 && m[1] <= 0xD7) || m[1] == 0x01) continue;  // markers without a length
    if (m[1] == 0xD9 || m[1] == 0xDA) return false;                 // the end or the scan before any frame
    unsigned char segment[7];
    if (!file.Read(at, segment, 2) || Be16(segment) < 2) return false;
    bool const frame = m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC;
    if (frame) {
      if (Be16(segment) < 8 || !file.Read(at, segment, 7)) return false;
      return SidesFit(Be16(segment + 5), Be16(segment + 3));
    }
    at += Be16(segment);
  }
  return false;
}

}  // namespace

bool PictureFileFits(LPCWSTR path) {
  if (!path) return false;
  HeaderReader const file(path);
  unsigned char magic[8];
  if (file.Size() == 0 || !file.Read(0, magic, std::min<DWORD>(8, static_cast<DWORD>(std::min<std::uint64_t>(file.Size(), 8)))))
    return false;
  std::uint64_t const size = file.Size();
  if (size >= 2 && magic[0] == 'B' && magic[1] == 'M') return BmpFits(file);
  if (size >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return JpegFits(file);
  if (size >= 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0) return PngFits(file);
  if (size >= 6 && (std::memcmp(magic, "GIF87a", 6) == 0 || std::memcmp(magic, "GIF89a", 6) == 0)) return GifFits(file);
  return false;
}

HGLOBAL LoadImageAsDib(LPCWSTR path) {
  if (!path) return nullptr;
  DWORD size = 0;
  HGLOBAL file = ReadWholeFile(path, size);
  if (!file) return nullptr;
  Released<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(file, TRUE, &stream.object)) || !stream.object) {
    GlobalFree(file);
    return nullptr;
  }
  Released<IPicture> picture;
  if (FAILED(OleLoadPicture(stream.object, static_cast<LONG>(size), FALSE, IID_IPicture,
                            reinterpret_cast<LPVOID*>(&picture.object))) ||
      !picture.object)
    return nullptr;
  OLE_HANDLE handle = 0;
  if (FAILED(picture.object->get_Handle(&handle))) return nullptr;
  HBITMAP const bitmap = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(handle));

  HDC dc = CreateCompatibleDC(nullptr);
  struct DcCloser {
    HDC dc;
    ~DcCloser() {
      if (dc) DeleteDC(dc);
    }
  } closer{dc};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (!GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) return nullptr;
  int const height = info.bmiHeader.biHeight;
  // The rows as 24-bit bottom-up, the packed form the writers read.
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biHeight = height > 0 ? height : -height;
  if (!GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) return nullptr;
  std::size_t const total = sizeof(BITMAPINFOHEADER) + info.bmiHeader.biSizeImage;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, total);
  if (!dib) return nullptr;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(dib));
  if (!bytes) {
    GlobalFree(dib);
    return nullptr;
  }
  std::memcpy(bytes, &info.bmiHeader, sizeof(BITMAPINFOHEADER));
  int const lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmiHeader.biHeight), bytes + sizeof(BITMAPINFOHEADER),
                              reinterpret_cast<BITMAPINFO*>(bytes), DIB_RGB_COLORS);
  GlobalUnlock(dib);
  if (lines != info.bmiHeader.biHeight) {
    GlobalFree(dib);
    return nullptr;
  }
  return dib;
}
