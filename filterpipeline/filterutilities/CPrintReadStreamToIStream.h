// CPrintReadStreamToIStream: a pipeline read stream shown as a COM IStream (reads, seeks and
// Stat), so that the DOM can load the user's default print ticket from it.
#pragma once

#include "CUnknown.h"
#include "tlmwin/xpsfilter.h"

class CPrintReadStreamToIStream : public CUnknown<IStream> {
 public:
  /// Takes a reference to `stream`; a null stream raises a TalmoComException with E_POINTER.
  explicit CPrintReadStreamToIStream(IPrintReadStream* stream);

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  /// The size is measured once, the read position left where it was.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 protected:
  ~CPrintReadStreamToIStream() override;

 private:
  IPrintReadStream* m_stream;
  ULONGLONG m_size = 0;
  FILETIME m_modified{};
  FILETIME m_created{};
  FILETIME m_accessed{};
};
