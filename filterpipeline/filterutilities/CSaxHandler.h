// CSaxHandler: the base of a SAX content handler that writes markup into a print stream: every
// event answered S_OK and ignored until a derived handler overrides it, with the helpers that
// escape text for markup and write text as UTF-8.
#pragma once

#include "CUnknown.h"
#include "CXString.h"
#include "tlmwin/msxml.h"
#include "tlmwin/xpsfilter.h"

class CSaxHandler : public CUnknown<ISAXContentHandler> {
 public:
  CSaxHandler();

  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                         ISAXAttributes*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return S_OK; }

 protected:
  ~CSaxHandler() override;

  /// Replaces the text by its markup form: "&", "<", ">", '"' and "'" each escaped once (an
  /// "&amp;" in the text becomes "&amp;amp;"); an empty text stays as it is.
  HRESULT EscapeEntity(BSTR* text);
  /// The text's UTF-8 bytes written to the stream.
  HRESULT WriteToPrintStream(CXString* text, IPrintWriteStream* stream);
  HRESULT WriteToPrintStream(CXString* text, ISequentialStream* stream);
};
