// CPrintReadStreamToIStream: the IStream members over an IPrintReadStream.
#include "CPrintReadStreamToIStream.h"

#include <cstring>

#include "TicketDocResult.h"

namespace {
constexpr WCHAR kStreamName[] = u"PrintReadStream";
constexpr DWORD kLockWrite = 1;
}  // namespace

CPrintReadStreamToIStream::CPrintReadStreamToIStream(IPrintReadStream* stream)
    : CUnknown<IStream>(IID_IStream), m_stream(stream) {
  constexpr const WCHAR* kFunction = u"CPrintReadStreamToIStream::CPrintReadStreamToIStream";
  if (!m_stream) RaiseTicketDocResult(E_POINTER, kFunction, __LINE__);
  m_stream->AddRef();
  const HRESULT hr = CoFileTimeNow(&m_modified);
  if (FAILED(hr)) {
    m_stream->Release();
    RaiseTicketDocResult(hr, kFunction, __LINE__);
  }
  m_created = m_accessed = m_modified;
}

CPrintReadStreamToIStream::~CPrintReadStreamToIStream() { m_stream->Release(); }

HRESULT CPrintReadStreamToIStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (!pv || !pcbRead) return E_POINTER;
  CoFileTimeNow(&m_accessed);
  if (cb == 0) {
    *pcbRead = 0;
    return S_OK;
  }
  BOOL endOfFile = FALSE;
  return m_stream->ReadBytes(pv, cb, pcbRead, &endOfFile);
}

HRESULT CPrintReadStreamToIStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  ULONGLONG position = 0;
  const HRESULT hr = m_stream->Seek(move.QuadPart, origin, &position);
  if (SUCCEEDED(hr) && newPosition) newPosition->QuadPart = position;
  return hr;
}

HRESULT CPrintReadStreamToIStream::Stat(STATSTG* stat, DWORD flags) {
  if (!stat) return E_POINTER;
  if (m_size == 0) {
    ULONGLONG current = 0, end = 0, back = 0;
    HRESULT hr = m_stream->Seek(0, STREAM_SEEK_CUR, &current);
    if (SUCCEEDED(hr)) hr = m_stream->Seek(0, STREAM_SEEK_END, &end);
    if (SUCCEEDED(hr)) hr = m_stream->Seek(static_cast<LONGLONG>(current), STREAM_SEEK_SET, &back);
    if (FAILED(hr)) return hr;
    m_size = end;
  }
  *stat = STATSTG{};
  if (!(flags & STATFLAG_NONAME)) {
    stat->pwcsName = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof kStreamName));
    if (!stat->pwcsName) return E_OUTOFMEMORY;
    std::memcpy(stat->pwcsName, kStreamName, sizeof kStreamName);
  }
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = m_size;
  stat->mtime = m_modified;
  stat->ctime = m_created;
  stat->atime = m_accessed;
  stat->grfMode = STGM_SHARE_DENY_WRITE;
  stat->grfLocksSupported = kLockWrite;
  return S_OK;
}
