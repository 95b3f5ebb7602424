// MicrosoftXmlParser: the parser over the system XML DOM: loads documents from bytes or files
// (optionally validating them) and serialises them plain or indented.
#pragma once

#include <memory>

#include "CXString.h"
#include "MicrosoftComLibrary.h"
#include "MicrosoftDomDocument.h"
#include "TalmoXmlParser.h"
#include "tlmwin/com.h"
#include "tlmwin/memory.h"

/// The one implementation of TalmoXmlParser; use it and its handles on one thread.
class MicrosoftXmlParser : public TalmoXmlParser {
 public:
  /// Brings COM up and creates the empty document.
  MicrosoftXmlParser(CXString const& systemId, bool validate);
  ~MicrosoftXmlParser() override;

  /// False when the file does not exist; read failures raise the file layer's exceptions.
  bool parse(CXString const& path) override;
  /// Raises JotfParseException: code 2 when the document is rejected, 1 for other failures.
  void parse(unsigned char const* bytes, unsigned long length) override;
  /// Raises JotfParseException with code 3 on failure.
  void convertToXmlStream(XmlOutputCallback& callback) override;
  std::unique_ptr<XmlDomDocument> getDocument() override;

  /// The indented serialisation, without XML declaration.
  void convertToFormattedXmlStream(XmlOutputCallback& callback);
  /// "_com_error - Code=0x%lx. Message='%s'. Source='%s'. Description='%s'".
  static CXString formatCOMExceptionDisplayString(_com_error const& error);

 private:
  void ParseCleanup(IStream*& stream, HGLOBAL& block);
  void ConvertToXmlCleanup(IStream*& stream);

  MicrosoftComLibrary m_comLibrary;
  MicrosoftDomDocument m_document;
};
