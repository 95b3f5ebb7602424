// MicrosoftDomDocument: the document operations over IXMLDOMDocument2: building, loading, saving,
// validation and the parse-error text.
#include "MicrosoftDomDocument.h"

#include "ComCall.h"
#include "MicrosoftDomElement.h"
#include "MicrosoftDomText.h"
#include "TalmoUtilities.h"

namespace {

VARIANT UnknownVariant(IUnknown* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  return v;
}


}  // namespace

MicrosoftDomDocument::MicrosoftDomDocument() {
  ComCall::CreateSystemObject(CLSID_DOMDocument, IID_IXMLDOMDocument2, reinterpret_cast<void**>(m_document.Receive()));
}

MicrosoftDomDocument::MicrosoftDomDocument(MicrosoftDomDocument const& other) : XmlDomDocument(other), m_document(other.m_document) {}

MicrosoftDomDocument::~MicrosoftDomDocument() = default;

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::getDocumentElement() {
  ComInterfacePtr<IXMLDOMElement> root;
  ComCall::Check(ComCall::Require(m_document.Get())->get_documentElement(root.Receive()));
  return std::make_unique<MicrosoftDomElement>(root.Get());
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::createElement(CXString const& tagName) {
  IXMLDOMDocument2* document = ComCall::Require(m_document.Get());
  ComCall::BstrArgument name(tagName, static_cast<UINT>(tagName.GetLength()));
  ComInterfacePtr<IXMLDOMElement> element;
  ComCall::Check(document->createElement(name.Get(), element.Receive()));
  return std::make_unique<MicrosoftDomElement>(element.Get());
}

std::unique_ptr<XmlDomText> MicrosoftDomDocument::createTextNode(CXString const& text) {
  IXMLDOMDocument2* document = ComCall::Require(m_document.Get());
  ComCall::BstrArgument data(text, static_cast<UINT>(text.GetLength()));
  ComInterfacePtr<IXMLDOMText> node;
  ComCall::Check(document->createTextNode(data.Get(), node.Receive()));
  return std::make_unique<MicrosoftDomText>(node.Get());
}

ComInterfacePtr<IXMLDOMParseError> MicrosoftDomDocument::getParseError() {
  ComInterfacePtr<IXMLDOMParseError> error;
  ComCall::Check(ComCall::Require(m_document.Get())->get_parseError(error.Receive()));
  return error;
}

void MicrosoftDomDocument::setValidateOnParse(bool validate) {
  IXMLDOMDocument2* document = ComCall::Require(m_document.Get());
  VARIANT_BOOL v = validate ? VARIANT_TRUE : VARIANT_FALSE;
  ComCall::Check(document->put_async(VARIANT_FALSE));
  ComCall::Check(document->put_resolveExternals(v));
  ComCall::Check(document->put_validateOnParse(v));
}

void MicrosoftDomDocument::setDtdFolder(CXString const& folder) {
  IXMLDOMDocument2* document = ComCall::Require(m_document.Get());
  ComCall::BstrArgument name(u"TlmDtdFolder", 12);
  ComCall::BstrArgument path(folder, static_cast<UINT>(folder.GetLength()));
  ComCall::Check(document->setProperty(name.Get(), path.AsVariant()));
}

VARIANT_BOOL MicrosoftDomDocument::load(IStream* stream) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ComCall::Check(ComCall::Require(m_document.Get())->load(UnknownVariant(stream), &ok));
  return ok;
}

HRESULT MicrosoftDomDocument::save(IStream* stream) {
  return ComCall::Require(m_document.Get())->save(UnknownVariant(stream));
}

bool MicrosoftDomDocument::validate(ComInterfacePtr<IXMLDOMParseError>& error) {
  ComCall::Check(ComCall::Require(m_document.Get())->validate(error.Receive()));
  long code = 0;
  if (error) ComCall::Check(error->get_errorCode(&code));
  return code == 0;
}

CXString MicrosoftDomDocument::formatParseErrorDisplayString(IXMLDOMParseError* error) {
  ComCall::Require(error);
  long code = 0;
  ComCall::Check(error->get_errorCode(&code));
  if (code == 0) return CXString(u"No MSXML Parse Error reported (error code = 0)");
  ComCall::BstrResult url;
  ComCall::BstrResult source;
  ComCall::BstrResult reason;
  long line = 0;
  long column = 0;
  long position = 0;
  ComCall::Check(error->get_url(url.Receive()));
  ComCall::Check(error->get_line(&line));
  ComCall::Check(error->get_linepos(&column));
  ComCall::Check(error->get_filepos(&position));
  ComCall::Check(error->get_srcText(source.Receive()));
  ComCall::Check(error->get_reason(reason.Receive()));
  return TalmoUtilities::SafeFormatString(
      u"MSXML Parse Error in '%s' on line %ld and column %ld (%ld from start of file)\r\n\t%s\r\nError Code %ld/0x%lx: Reason=%s",
      static_cast<LPCWSTR>(ComCall::TextOf(url.Get())), static_cast<LONG>(line), static_cast<LONG>(column), static_cast<LONG>(position),
      static_cast<LPCWSTR>(ComCall::TextOf(source.Get())), static_cast<LONG>(code), static_cast<ULONG>(code),
      static_cast<LPCWSTR>(ComCall::TextOf(reason.Get())));
}
