// IStream over a global memory block: CreateStreamOnHGlobal and GetHGlobalFromStream.
#include <algorithm>
#include <cstring>
#include <new>

#include "ComObject.h"
#include "tlmwin/com.h"
#include "tlmwin/memory.h"

namespace {

using tlm::platform::xml::Answer;

// The stream; the block grows to exactly the written size when the stream made it itself.
class HGlobalStream final : public IStream, public tlm::platform::xml::RefCount {
 public:
  HGlobalStream(HGLOBAL block, bool owns, bool growable) : block_(block), owns_(owns), growable_(growable) {}
  ~HGlobalStream() override {
    // With owns_ false the block outlives the stream, and whoever holds its handle must free it.
    if (owns_) GlobalFree(block_);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream) return Answer<IStream>(this, ppv);
    return Answer<IStream>(nullptr, ppv);
  }
  TLM_XML_REFCOUNT

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    SIZE_T size = GlobalSize(block_);
    // A position at or past the end reads nothing, which also keeps the subtraction from wrapping.
    // With size 10, position 8 and cb 5, n is 2 and the result is S_FALSE.
    SIZE_T n = position_ < size ? std::min<SIZE_T>(cb, size - position_) : 0;
    if (n) std::memcpy(pv, static_cast<BYTE*>(GlobalLock(block_)) + position_, n);
    position_ += n;
    if (pcbRead) *pcbRead = static_cast<ULONG>(n);
    return n < cb ? S_FALSE : S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    // The block is resized only when the write passes its end, so a caller's fixed block can still
    // be overwritten within its size. If the resize fails, nothing is copied and the position
    // stays.
    SIZE_T end = position_ + cb;
    if (end > GlobalSize(block_)) {
      HRESULT hr = Resize(end);
      if (FAILED(hr)) return hr;
    }
    // The address is fetched for each copy because Resize may have moved the block.
    if (cb) std::memcpy(static_cast<BYTE*>(GlobalLock(block_)) + position_, pv, cb);
    position_ = end;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    long long base = 0;
    if (origin == STREAM_SEEK_CUR) base = static_cast<long long>(position_);
    else if (origin == STREAM_SEEK_END) base = static_cast<long long>(GlobalSize(block_));
    else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
    long long target = base + move.QuadPart;
    // Only positions before the start are refused. A target past the end is accepted and leaves
    // the block's size alone; a later Read there returns no bytes.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<SIZE_T>(target);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  // Leaves the position where it is, even when the block shrinks below it. On a caller's block
  // this fails for every size, the current one included.
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override { return Resize(size.QuadPart); }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = GlobalSize(block_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

  HGLOBAL Block() const { return block_; }

 private:
  HRESULT Resize(SIZE_T size) {
    if (!growable_) return STG_E_MEDIUMFULL;
    // The new handle is stored only on success; after a failure block_ still names the old, valid
    // block.
    HGLOBAL grown = GlobalReAlloc(block_, size, GMEM_MOVEABLE);
    if (!grown) return E_OUTOFMEMORY;
    block_ = grown;
    return S_OK;
  }

  HGLOBAL block_;
  bool owns_;
  bool growable_;
  SIZE_T position_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  // Only a block made here may be resized, as the caller may hold the handle of its own block.
  bool growable = hGlobal == nullptr;
  if (growable) {
    hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!hGlobal) return E_OUTOFMEMORY;
  } else if (!GlobalLock(hGlobal)) {
    return E_INVALIDARG;
  }
  auto* stream = new (std::nothrow) HGlobalStream(hGlobal, fDeleteOnRelease != FALSE, growable);
  if (!stream) {
    // Only the block made here is freed on failure; the caller's stays with the caller, even if
    // fDeleteOnRelease is set.
    if (growable) GlobalFree(hGlobal);
    return E_OUTOFMEMORY;
  }
  *ppstm = stream;
  return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal) {
  if (!phglobal) return E_INVALIDARG;
  *phglobal = nullptr;
  // The cast accepts only streams of this class and gives null for a null pointer or another
  // IStream. The handle answered is still the stream's own, and a later resize may replace it.
  auto* stream = dynamic_cast<HGlobalStream*>(pstm);
  if (!stream) return E_INVALIDARG;
  *phglobal = stream->Block();
  return S_OK;
}
