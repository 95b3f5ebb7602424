// pfp::PrintReadStreamToSeqStream: a pipeline read stream shown as a sequential COM stream, so
// that the DOM can load a part's print ticket from it.
#pragma once

#include <atomic>

#include "tlmwin/com.h"
#include "tlmwin/xpsfilter.h"

namespace pfp {

/// Owns a reference to the read stream; made with a count of 1.
class PrintReadStreamToSeqStream final : public ISequentialStream {
 public:
  explicit PrintReadStreamToSeqStream(IPrintReadStream* stream);
  PrintReadStreamToSeqStream(PrintReadStreamToSeqStream const&) = delete;
  PrintReadStreamToSeqStream& operator=(PrintReadStreamToSeqStream const&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  ~PrintReadStreamToSeqStream();

  std::atomic<LONG> m_count{1};
  IPrintReadStream* m_stream;
};

}  // namespace pfp
