// Fuzz target of the picture loading: the input as a picture stream through OleLoadPicture, the
// bitmap read back with GetDIBits as the watermark's packed DIB, checked and every row converted,
// and its physical size taken, as a bitmap watermark uses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CBmpWaterMark.h"
#include "PackedDib.h"
#include "tlmwin/gdi.h"
#include "tlmwin/windows.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The picture's rows as a packed 24-bit DIB, walked row by row.
void UsePicture(IPicture* picture) {
  OLE_HANDLE handle = 0;
  Check(SUCCEEDED(picture->get_Handle(&handle)));
  auto const bitmap = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(handle));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Check(GetDIBits(nullptr, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) == 1);
  Check(info.bmiHeader.biWidth > 0 && info.bmiHeader.biHeight > 0);
  Check(static_cast<std::size_t>(info.bmiHeader.biWidth) * info.bmiHeader.biHeight * 4 <= tlm::platform::kMaxPicturePixelBytes);
  info.bmiHeader.biBitCount = 24;
  Check(GetDIBits(nullptr, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) == 1);
  std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + info.bmiHeader.biSizeImage);
  std::memcpy(block.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
  int const lines = GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(info.bmiHeader.biHeight),
                              block.data() + sizeof(BITMAPINFOHEADER), reinterpret_cast<BITMAPINFO*>(block.data()),
                              DIB_RGB_COLORS);
  Check(lines == info.bmiHeader.biHeight);
  PackedDib const dib(block.data(), block.size());
  Check(dib.Valid());
  std::vector<unsigned char> row(dib.RowBytes(true));
  for (int y = 0; y < dib.Height(); ++y) dib.ConvertRow(y, nullptr, true, false, row.data());
  SIZE physical{};
  GetDibPhysicalSize(block.data(), block.size(), physical);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!memory) return 0;
  if (size) std::memcpy(GlobalLock(memory), data, size);
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
    GlobalFree(memory);
    return 0;
  }
  IPicture* picture = nullptr;
  HRESULT const hr = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&picture));
  stream->Release();
  if (SUCCEEDED(hr)) {
    Check(picture != nullptr);
    UsePicture(picture);
    picture->Release();
  } else {
    Check(picture == nullptr);
  }
  return 0;
}
