// PrintTicketEditor: an editable print ticket for one part of an XPS job (its sequence, one
// fixed document or one page), written back as a new print-ticket part of the output and set
// on the part; parts that shared one ticket part share the rewritten one, found by name.
#pragma once

#include <memory>

#include "CXString.h"
#include "PrintTicketManager.h"
#include "PrintTicketXmlDocument.h"
#include "TicketDocComRef.h"
#include "tlmwin/msxml.h"
#include "tlmwin/xpsfilter.h"

class PrintTicketEditor {
 public:
  PrintTicketEditor(IXpsDocumentConsumer* writer, IFixedDocumentSequence* sequence, PrintTicketManager& manager);
  PrintTicketEditor(IXpsDocumentConsumer* writer, IFixedDocument* document, ULONG documentNumber,
                    PrintTicketManager& manager);
  PrintTicketEditor(IXpsDocumentConsumer* writer, IFixedPage* page, ULONG pageNumber, PrintTicketManager& manager);
  PrintTicketEditor(PrintTicketEditor const&) = delete;
  PrintTicketEditor& operator=(PrintTicketEditor const&) = delete;
  /// Releases everything; an edit not committed is dropped.
  virtual ~PrintTicketEditor();
  virtual void Dump() const {}

  bool DoesPartHaveExistingPrintTicket() const { return m_hasExistingTicket; }
  /// The ticket's part name with the scope's suffix ("_p", "_d", "_j") before its extension, and
  /// a unique part after it when asked.
  HRESULT GetUriWithScopeSuffixAdded(IPartPrintTicket* ticket, CXString& uri, bool unique);
  bool HasPrintTicketAlreadyBeenUpdatedForThisUri();
  /// Sets the ticket already rewritten for this ticket's name on the document or page.
  HRESULT TryToSynchAndCommitThisPrintTicketWithMatchFromMap();
  /// An editable copy of the part's ticket; S_FALSE when there is none or it was already rewritten.
  HRESULT TryToGetPointerToPrintTicketXmlDocument(PrintTicketXmlDocument** document);
  /// An empty ticket (the default ticket's namespaces) for a part that has none.
  HRESULT GetPointerToNewEmptyPrintTicketXmlDocument(PrintTicketXmlDocument** document);
  /// Writes the edited ticket into its new part, sets it on the part and records it.
  HRESULT CommitChanges();

 private:
  enum Scope : int { kPage = 0, kDocument = 1, kJob = 2 };
  PrintTicketEditor(Scope scope, IXpsDocumentConsumer* writer, PrintTicketManager& manager);
  void TakeExistingTicket(HRESULT hr, IPartPrintTicket* ticket);
  HRESULT MakeNewPart(CXString const& uri);
  HRESULT CopyTicketIntoNewPart();
  HRESULT SetTicketOnPart(IPartPrintTicket* ticket);

  Scope m_scope;
  ComRef<IFixedDocumentSequence> m_sequence;
  ComRef<IFixedDocument> m_document;
  ComRef<IFixedPage> m_page;
  bool m_hasExistingTicket = false;
  PrintTicketManager& m_manager;
  ULONG m_documentNumber = 0;
  ULONG m_pageNumber = 0;
  ComRef<IXpsDocumentConsumer> m_writer;
  CXString m_ticketUri;
  ComRef<IPartPrintTicket> m_existingTicket;
  ComRef<IPartPrintTicket> m_newTicket;
  ComRef<IPrintWriteStream> m_newTicketStream;
  ComRef<IXMLDOMDocument2> m_ticketDom;
  std::unique_ptr<PrintTicketXmlDocument> m_ticketDocument;
};
