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

}  // namespace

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
