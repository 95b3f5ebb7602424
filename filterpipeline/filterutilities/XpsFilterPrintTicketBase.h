// XpsFilterPrintTicketBase: the print tickets of every scope that an XPS filter's reader holds,
// features looked up from the narrowest scope that may carry them down to the user's default
// ticket, and the driver's settings taken from the first ticket whose DEVMODE checks out.
#pragma once

#include <memory>

#include "CXString.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketXmlDocument.h"
#include "PtChangeCounter.h"
#include "tlmwin/msxml.h"
#include "tlmwin/xpsfilter.h"

class XpsFilterPrintTicketBase : public PrintTicketAttributeBytesReaderWriter {
 public:
  /// The tickets a reader holds, widest last.
  enum EFilterPtScope { kDefaultScope = 0, kJobScope = 1, kDocumentScope = 2, kPageScope = 3 };

  XpsFilterPrintTicketBase();
  ~XpsFilterPrintTicketBase() override;
  XpsFilterPrintTicketBase(XpsFilterPrintTicketBase const&) = delete;
  XpsFilterPrintTicketBase& operator=(XpsFilterPrintTicketBase const&) = delete;

  /// Takes new tickets (each may be null) for `scope`; every cached answer becomes stale.
  void Initialize(EPrintTicketScope scope, IXMLDOMDocument2* defaultTicket, IXMLDOMDocument2* job,
                  IXMLDOMDocument2* document, IXMLDOMDocument2* page, IXMLDOMDocument2* merged,
                  CXString const& printerName, HANDLE userToken);
  void SetScope(EPrintTicketScope scope);
  static EFilterPtScope MsEPrintTicketScopeToEFilterPtScope(EPrintTicketScope scope);

  using PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef;
  /// The driver's document settings of the first ticket, from the reader's scope down, whose
  /// DEVMODE checks out; read again only after a new Initialize.
  AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
  /// Whether some ticket carries driver settings.
  bool HasAttributeBytes();

  /// The first success of the tickets asked from the feature's scope (no narrower than the
  /// reader's) down to the default ticket, else the last failure; 0x80070490 when none is held.
  HRESULT XpsFilterGetFeatureOption(CXString const& feature, BSTR* option, BSTR* subOption);
  HRESULT XpsFilterGetScoredPropertyValue(CXString const& feature, CXString const& property, int* value);
  /// "Page..." page scope, "Document..." document scope, every other name job scope.
  static EPrintTicketScope GetFeatureScopeFromName(CXString const& feature);
  /// The ticket that answered the last successful lookup.
  EFilterPtScope GetLastAnsweringScope() const { return m_lastAnswering; }

  EPrintTicketScope GetScope() const { return m_scope; }
  CXString const& GetPrinterName() const { return m_printerName; }
  HANDLE GetUserToken() const { return m_userToken; }
  LONG GetChangeCount() const { return m_changeCounter.Get(); }
  HRESULT DebugDumpToBstr(BSTR*) const { return S_OK; }

 protected:
  /// With `status`: not found gives found false and S_FALSE, anything else found = success and the
  /// result; answers S_OK. Without: not found answers S_OK (found false), anything else as it is.
  static HRESULT DoStandardStatusReturnProcessing(HRESULT result, bool* found, HRESULT* status);

 private:
  EFilterPtScope FirstScopeFor(CXString const& feature) const;
  // Asks the tickets from the feature's first scope down to the default until one answers;
  // `ask` is called with the ticket and answers its HRESULT.
  template <class Ask>
  HRESULT AskFromScope(CXString const& feature, Ask ask);

  std::unique_ptr<PrintTicketXmlDocument> m_merged;
  std::unique_ptr<PrintTicketXmlDocument> m_tickets[4];
  PtChangeCounter m_changeCounter;
  LONG m_attributesReadAt = -1;
  CXString m_printerName;
  HANDLE m_userToken = INVALID_HANDLE_VALUE;
  EPrintTicketScope m_scope = kPTJobScope;
  EFilterPtScope m_filterScope = kJobScope;
  EFilterPtScope m_lastAnswering = kDefaultScope;
};
