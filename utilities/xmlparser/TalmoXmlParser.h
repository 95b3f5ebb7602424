// TalmoXmlParser: the parser interface through which the system reads and writes XML.
#pragma once

#include <memory>

#include "CXString.h"
#include "XmlDomDocument.h"
#include "XmlOutputCallback.h"

/// Parses a document (optionally validating it against its DTD) and serialises it again.
class TalmoXmlParser {
 public:
  /// `systemId` is the document's path: a validating parse resolves its DTD in that folder.
  TalmoXmlParser(CXString const& systemId, bool validate) : m_systemId(systemId), m_validate(validate) {}
  virtual ~TalmoXmlParser() = default;
  TalmoXmlParser(TalmoXmlParser const&) = delete;
  TalmoXmlParser& operator=(TalmoXmlParser const&) = delete;

  /// Parses the file; false when it does not exist.
  virtual bool parse(CXString const& path) = 0;
  /// Parses the bytes; nothing happens for null bytes or a length of 0.
  virtual void parse(unsigned char const* bytes, unsigned long length) = 0;
  /// Serialises the document into the callback (indented when it asks for legibility).
  virtual void convertToXmlStream(XmlOutputCallback& callback) = 0;
  /// A handle to the parser's document; destroy it before the parser.
  virtual std::unique_ptr<XmlDomDocument> getDocument() = 0;

 protected:
  CXString getSystemId() const { return m_systemId; }
  bool doValidationOnParse() const { return m_validate; }

 private:
  CXString m_systemId;
  bool m_validate;
};
