// pfp::PrintReadStreamToSeqStream: reads forwarded to the pipeline's read stream.
#include "PrintReadStreamToSeqStream.h"

namespace pfp {

PrintReadStreamToSeqStream::PrintReadStreamToSeqStream(IPrintReadStream* stream) : m_stream(stream) {
  if (m_stream) m_stream->AddRef();
}

PrintReadStreamToSeqStream::~PrintReadStreamToSeqStream() {
  if (m_stream) m_stream->Release();
}

HRESULT PrintReadStreamToSeqStream::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ISequentialStream) {
    *ppv = static_cast<ISequentialStream*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG PrintReadStreamToSeqStream::AddRef() { return static_cast<ULONG>(++m_count); }

ULONG PrintReadStreamToSeqStream::Release() {
  const LONG count = --m_count;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT PrintReadStreamToSeqStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (!m_stream) return E_POINTER;
  BOOL endOfFile = FALSE;
  return m_stream->ReadBytes(pv, cb, pcbRead, &endOfFile);
}

}  // namespace pfp
