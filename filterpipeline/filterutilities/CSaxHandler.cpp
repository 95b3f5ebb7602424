// The SAX handler base: the escape of text for markup and the writes of UTF-8 text into a print
// stream or a sequential stream.
#include "CSaxHandler.h"

#include <string>

#include "CWideToUTF8.h"
#include "TalmoComException.h"
#include "TicketDocResult.h"

CSaxHandler::CSaxHandler() : CUnknown<ISAXContentHandler>(IID_ISAXContentHandler) {}

CSaxHandler::~CSaxHandler() = default;

HRESULT CSaxHandler::EscapeEntity(BSTR* text) {
  if (!text) return E_POINTER;
  const UINT length = SysStringLen(*text);
  if (length == 0) return S_OK;
  try {
    std::u16string escaped;
    escaped.reserve(length + length / 4);
    // One pass replaces each character once, so no replacement's ampersand is escaped again.
    for (UINT i = 0; i < length; ++i) {
      switch ((*text)[i]) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        case u'"': escaped += u"&quot;"; break;
        case u'\'': escaped += u"&apos;"; break;
        default: escaped += (*text)[i];
      }
    }
    BSTR replaced = SysAllocStringLen(escaped.data(), static_cast<UINT>(escaped.size()));
    if (!replaced) RaiseTicketDocResult(E_OUTOFMEMORY, u"CSaxHandler::EscapeEntity", __LINE__);
    SysFreeString(*text);
    *text = replaced;
    return S_OK;
  } catch (TalmoComException const& exception) {
    return static_cast<HRESULT>(exception.GetHresult());
  } catch (std::bad_alloc const&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSaxHandler::WriteToPrintStream(CXString* text, IPrintWriteStream* stream) {
  if (!text || !stream) return E_POINTER;
  try {
    return CWideToUTF8::WriteToPrintStream(text, stream);
  } catch (TalmoComException const& exception) {
    return static_cast<HRESULT>(exception.GetHresult());
  }
}

HRESULT CSaxHandler::WriteToPrintStream(CXString* text, ISequentialStream* stream) {
  if (!text || !stream) return E_POINTER;
  try {
    CWideToUTF8 converter(text);
    void* bytes = nullptr;
    unsigned long count = 0;
    const HRESULT hr = converter.GetBuffer(&bytes, &count);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    return stream->Write(bytes, static_cast<ULONG>(count), &written);
  } catch (TalmoComException const& exception) {
    return static_cast<HRESULT>(exception.GetHresult());
  }
}
