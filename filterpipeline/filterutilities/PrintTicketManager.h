// PrintTicketManager: an XPS filter's print tickets at the four levels (the user's default, the
// job's, a document's and a page's), an empty level filled by a copy of the one above, a reader
// per scope, the part tickets rewritten by part name, and two helpers: a ticket loaded from a
// stream, and the DEVMODE taken out of a ticket's text.
#pragma once

#include <map>

#include "ByteBuffer.h"
#include "CXString.h"
#include "TicketDocComRef.h"
#include "XpsFilterPrintTicket.h"
#include "tlmwin/msxml.h"
#include "tlmwin/xpsfilter.h"

/// Every member answers a failure as an HRESULT; none raises. Used on its filter's thread.
class PrintTicketManager {
 public:
  PrintTicketManager();
  virtual ~PrintTicketManager();
  PrintTicketManager(PrintTicketManager const&) = delete;
  PrintTicketManager& operator=(PrintTicketManager const&) = delete;

  /// Loads the user's default ticket from `defaultTicket` as `userToken` (the thread acts for
  /// the user only while it reads); every scope ticket is dropped.
  HRESULT Initialise(IPrintReadStream* defaultTicket, const WCHAR* printerName, HANDLE userToken);
  /// The part's own ticket for the job, document or page; a part without one resets the scope
  /// (and the narrower ones) to copies of the level above.
  HRESULT InitializeWithPrintTicket(IFixedDocumentSequence* sequence);
  HRESULT InitializeWithPrintTicket(IFixedDocument* document);
  HRESULT InitializeWithPrintTicket(IFixedPage* page);
  HRESULT InitializeWithPrintTicket(EPrintTicketScope scope, IXMLDOMDocument2* ticket);
  /// The scope's reader, owned by the manager; E_PENDING before a default ticket is loaded.
  HRESULT GetTicket(EPrintTicketScope scope, XpsFilterPrintTicket** reader);

  IXMLDOMDocument2* GetPtrToDefaultPrintTicket() const { return m_default.Get(); }
  HANDLE GetUserToken() const { return m_userToken; }
  CXString GetPrinterName() const { return m_printerName; }

  /// Keeps the first ticket given for a part name.
  HRESULT AddUpdatedPrintTicketToMap(IPartPrintTicket* ticket);
  /// S_OK with the kept ticket (no new reference), S_FALSE with null.
  HRESULT GetUpdatedPrintTicketFromMap(CXString const& partName, IPartPrintTicket** ticket);

  /// A new DOM document loaded from the stream's start; E_FAIL for text that does not parse.
  static HRESULT SetPTFromStream(IStream* stream, IXMLDOMDocument2** document);
  /// The DEVMODE of a ticket's text: S_OK, S_FALSE (no snapshot, or text that does not parse,
  /// with an empty buffer) or E_FAIL for a snapshot that fails its checks.
  static HRESULT GetDevmodeFromPrintTicketString(const WCHAR* ticket, ByteBuffer& devmode);

 private:
  HRESULT InitialisePrintTickets(IStream* stream);
  HRESULT MergeTicket(EPrintTicketScope scope, IPartPrintTicket* ticket);
  HRESULT MergeTicket(EPrintTicketScope scope, IXMLDOMDocument2* ticket);
  static HRESULT SetPTFromDOMDoc(IXMLDOMDocument2* document, IXMLDOMDocument2** slot);
  HRESULT UpdateDefaultPTs(EPrintTicketScope scope);
  void FreePrintTickets(EPrintTicketScope scope);
  template <class Part>
  HRESULT TakePartTicket(EPrintTicketScope scope, Part* part);
  ComRef<IXMLDOMDocument2>* Slot(EPrintTicketScope scope);

  struct NameLess {
    bool operator()(CXString const& a, CXString const& b) const { return a.Compare(b) < 0; }
  };

  ComRef<IXMLDOMDocument2> m_default;
  ComRef<IXMLDOMDocument2> m_job;
  XpsFilterPrintTicket m_jobReader;
  ComRef<IXMLDOMDocument2> m_document;
  XpsFilterPrintTicket m_documentReader;
  ComRef<IXMLDOMDocument2> m_page;
  XpsFilterPrintTicket m_pageReader;
  HANDLE m_userToken = INVALID_HANDLE_VALUE;
  CXString m_printerName;
  std::map<CXString, ComRef<IPartPrintTicket>, NameLess> m_updated;
};
