// The UTF-8 converter of the XPS filter helpers: the size learnt first, then the bytes into a
// buffer of exactly that size.
#include "CWideToUTF8.h"

#include <cstdlib>
#include <cstring>

#include "TicketDocResult.h"
#include "tlmwin/text.h"

CWideToUTF8::CWideToUTF8(CXString* text) : m_text(text) {
  if (!text) RaiseTicketDocResult(E_POINTER, u"CWideToUTF8::CWideToUTF8", __LINE__);
}

// Each converter owns a buffer of its own: a copy converts again when asked.
CWideToUTF8::CWideToUTF8(CWideToUTF8 const& other) : m_text(other.m_text) {}

CWideToUTF8& CWideToUTF8::operator=(CWideToUTF8 const& other) {
  if (this != &other) {
    FreeBuffer();
    m_text = other.m_text;
  }
  return *this;
}

CWideToUTF8::~CWideToUTF8() { FreeBuffer(); }

void CWideToUTF8::FreeBuffer() {
  std::free(m_buffer);
  m_buffer = nullptr;
}

HRESULT CWideToUTF8::GetBuffer(void** bytes, unsigned long* count) {
  if (!bytes || !count) return E_POINTER;
  FreeBuffer();
  *bytes = nullptr;
  *count = 0;
  const int length = m_text->GetLength();
  if (length == 0) return E_FAIL;
  const WCHAR* text = *m_text;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return E_FAIL;
  m_buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
  if (!m_buffer) return E_OUTOFMEMORY;
  if (WideCharToMultiByte(CP_UTF8, 0, text, length, m_buffer, size, nullptr, nullptr) != size) {
    FreeBuffer();
    return E_FAIL;
  }
  *bytes = m_buffer;
  *count = static_cast<unsigned long>(size);
  return S_OK;
}

HRESULT CWideToUTF8::WriteToPrintStream(IPrintWriteStream* stream) {
  if (!stream) return E_POINTER;
  void* bytes = nullptr;
  unsigned long count = 0;
  const HRESULT hr = GetBuffer(&bytes, &count);
  if (FAILED(hr)) return hr;
  ULONG written = 0;
  return stream->WriteBytes(bytes, static_cast<ULONG>(count), &written);
}

HRESULT CWideToUTF8::WriteToPrintStream(CXString* text, IPrintWriteStream* stream) {
  if (!text || !stream) return E_POINTER;
  CWideToUTF8 converter(text);
  return converter.WriteToPrintStream(stream);
}
