// TicketFile: a print ticket or print capabilities document that a tlmhost command reads from a
// file (bounded, only ever a regular file), loaded by the platform's DOM and prepared by the
// document library as the print-ticket provider prepares it; and its text written back whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ComApartment.h"
#include "PrintSchemaXmlDocument.h"
#include "TicketDocComRef.h"
#include "tlmwin/com.h"
#include "tlmwin/msxml.h"

namespace tlm::host {

/// A COM apartment for the command's thread.
using TicketApartment = ComApartment;

/// Throws SpoolerFailure naming the file for a file that cannot be read, is no well-formed XML,
/// or is neither a print ticket nor a print capabilities document.
class TicketFile {
 public:
  /// FILE is only read. With `ticketOnly`, a print capabilities document is refused too.
  explicit TicketFile(std::string const& file, bool ticketOnly = false);
  /// A document of the given XML text (tlmhost's own), under the name `name` for messages.
  TicketFile(std::string const& name, std::u16string const& xml);

  PrintSchemaXmlDocument& Document() { return *m_document; }
  IXMLDOMDocument2* Dom() { return m_dom.Get(); }
  [[noreturn]] void Fail(std::string const& why) const;

  /// The document as the platform's writer writes it.
  std::vector<BYTE> Saved();
  /// Writes the document whole to the command-line path `out` through the host's one safe writer.
  void WriteTo(std::string const& out);

 private:
  void Load(std::vector<BYTE> const& bytes);
  void Prepare(bool ticketOnly);

  std::string m_file;
  ComRef<IXMLDOMDocument2> m_dom;
  std::unique_ptr<PrintSchemaXmlDocument> m_document;
};

/// "0x" and the eight hexadecimal digits of a result.
std::string HexResult(HRESULT hr);

}  // namespace tlm::host
