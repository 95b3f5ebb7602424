// OleLoadPicture: a stream's bytes decoded (by the ui area's object) into a DIB section that an
// IPicture owns; its size in hundredths of a millimetre from the file's resolution.
#include <atomic>
#include <cstring>
#include <vector>

#include "GdiDc.h"
#include "GdiEntries.h"
#include "tlmwin/errors.h"
#include "tlmwin/gdi.h"

const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

// More bytes than the largest picture within the bound can take in any of the formats.
constexpr std::size_t kMaxPictureFile = tlm::platform::kMaxPicturePixelBytes + (std::size_t{1} << 20);
// Pixels a metre when a file names no resolution: the screen's 96 dots per inch.
constexpr LONG kScreenPelsPerMeter = 3780;

class Picture final : public IPicture {
 public:
  Picture(HBITMAP bitmap, LONG width, LONG height) : bitmap_(bitmap), width_(width), height_(height) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPicture) {
      AddRef();
      *ppv = static_cast<IPicture*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG const left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE get_Handle(OLE_HANDLE* handle) override {
    if (!handle) return E_POINTER;
    *handle = static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(bitmap_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Type(SHORT* type) override {
    if (!type) return E_POINTER;
    *type = PICTYPE_BITMAP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC* width) override {
    if (!width) return E_POINTER;
    *width = width_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC* height) override {
    if (!height) return E_POINTER;
    *height = height_;
    return S_OK;
  }

 private:
  ~Picture() { DeleteObject(bitmap_); }

  std::atomic<ULONG> references_{1};
  HBITMAP bitmap_;
  LONG width_, height_;
};

// Hundredths of a millimetre of `pixels` at `pelsPerMeter`.
LONG Himetric(int pixels, LONG pelsPerMeter) {
  LONG const ppm = pelsPerMeter > 0 ? pelsPerMeter : kScreenPelsPerMeter;
  return static_cast<LONG>(static_cast<long long>(pixels) * 100000 / ppm);
}

// The stream's bytes: `size` of them, or up to its end; false when it holds more than the bound.
bool ReadStream(IStream* stream, LONG size, std::vector<unsigned char>& bytes) {
  std::size_t const want = size > 0 ? static_cast<std::size_t>(size) : kMaxPictureFile + 1;
  if (want > kMaxPictureFile + 1) return false;
  constexpr std::size_t kChunk = 1u << 20;
  while (bytes.size() < want) {
    std::size_t const at = bytes.size();
    std::size_t const chunk = std::min(kChunk, want - at);
    bytes.resize(at + chunk);
    ULONG got = 0;
    HRESULT const hr = stream->Read(bytes.data() + at, static_cast<ULONG>(chunk), &got);
    bytes.resize(at + (FAILED(hr) ? 0 : got));
    if (FAILED(hr) || got == 0) break;
  }
  return bytes.size() <= kMaxPictureFile && (size <= 0 || bytes.size() == static_cast<std::size_t>(size));
}

}  // namespace

HRESULT OleLoadPicture(IStream* lpstream, LONG lSize, BOOL, REFIID riid, LPVOID* lplpvObj) {
  if (!lplpvObj) return E_POINTER;
  *lplpvObj = nullptr;
  if (!lpstream || lSize < 0) return E_INVALIDARG;
  std::vector<unsigned char> bytes;
  try {
    if (!ReadStream(lpstream, lSize, bytes)) return CTL_E_INVALIDPICTURE;
  } catch (std::bad_alloc const&) {
    return E_OUTOFMEMORY;
  }
  tlm::platform::ui::DecodedPicture decoded;
  if (!tlm::platform::ui::DecodePictureFile(bytes.data(), bytes.size(), tlm::platform::kMaxPicturePixelBytes, &decoded))
    return CTL_E_INVALIDPICTURE;
  int const width = decoded.width, height = decoded.height;
  LONG const xppm = decoded.xPelsPerMeter, yppm = decoded.yPelsPerMeter;
  HBITMAP const bitmap = tlm::platform::ui::NewPictureBitmap(std::move(decoded));
  if (!bitmap) return E_OUTOFMEMORY;
  auto* picture = new Picture(bitmap, Himetric(width, xppm), Himetric(height, yppm));
  HRESULT const hr = picture->QueryInterface(riid, lplpvObj);
  picture->Release();
  return hr;
}
