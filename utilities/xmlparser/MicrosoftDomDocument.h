// MicrosoftDomDocument: the document handle over the system DOM's IXMLDOMDocument2, with its
// load, save, validation and parse-error texts.
#pragma once

#include <memory>

#include "CXString.h"
#include "ComInterfacePtr.h"
#include "XmlDomDocument.h"
#include "tlmwin/msxml.h"

/// A document handle over IXMLDOMDocument2.
class MicrosoftDomDocument : public XmlDomDocument {
 public:
  /// Creates a new empty system document; a creation failure raises its _com_error.
  MicrosoftDomDocument();
  /// Shares the same system document.
  MicrosoftDomDocument(MicrosoftDomDocument const& other);
  MicrosoftDomDocument& operator=(MicrosoftDomDocument const&) = delete;
  ~MicrosoftDomDocument() override;

  std::unique_ptr<XmlDomElement> getDocumentElement() override;
  std::unique_ptr<XmlDomElement> createElement(CXString const& tagName) override;
  std::unique_ptr<XmlDomText> createTextNode(CXString const& text) override;

  /// The document's report of its last load.
  ComInterfacePtr<IXMLDOMParseError> getParseError();
  /// Sets async off, then resolve-externals and validate-on-parse to `validate`.
  void setValidateOnParse(bool validate);
  /// Names the only folder from which a validating load may read the DTD.
  void setDtdFolder(CXString const& folder);
  /// Loads from the stream; the DOM's success value.
  VARIANT_BOOL load(IStream* stream);
  /// Saves into the stream; the result code.
  HRESULT save(IStream* stream);
  /// Validates the document against its DTD; stores the parse-error object and answers whether
  /// its code is 0.
  bool validate(ComInterfacePtr<IXMLDOMParseError>& error);
  /// The diagnostic text of a parse-error object.
  static CXString formatParseErrorDisplayString(IXMLDOMParseError* error);
  /// Reference to the held interface pointer.
  IXMLDOMDocument2*& getNativeObject() { return m_document.Ref(); }

 private:
  ComInterfacePtr<IXMLDOMDocument2> m_document;
};
