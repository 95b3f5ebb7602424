// XpsFilterPrintTicketBase: tickets by scope, lookups from a feature's scope down to the default
// ticket, and the driver's settings of the first ticket that carries a sound DEVMODE.
#include "XpsFilterPrintTicketBase.h"

#include "ByteBuffer.h"
#include "PersistentAttributes.h"
#include "TalmoComException.h"
#include "tlmwin/ccombstr.h"
#include "tlmwin/errors.h"

namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

bool StartsWith(CXString const& text, const WCHAR* prefix) {
  const CXString stem(prefix);
  return text.GetLength() >= stem.GetLength() && text.Left(stem.GetLength()).Compare(stem) == 0;
}

}  // namespace

XpsFilterPrintTicketBase::XpsFilterPrintTicketBase() = default;
XpsFilterPrintTicketBase::~XpsFilterPrintTicketBase() = default;

XpsFilterPrintTicketBase::EFilterPtScope XpsFilterPrintTicketBase::MsEPrintTicketScopeToEFilterPtScope(
    EPrintTicketScope scope) {
  switch (scope) {
    case kPTPageScope:
      return kPageScope;
    case kPTDocumentScope:
      return kDocumentScope;
    case kPTJobScope:
      return kJobScope;
    default:
      return kDefaultScope;
  }
}

void XpsFilterPrintTicketBase::SetScope(EPrintTicketScope scope) {
  m_scope = scope;
  m_filterScope = MsEPrintTicketScopeToEFilterPtScope(scope);
}

void XpsFilterPrintTicketBase::Initialize(EPrintTicketScope scope, IXMLDOMDocument2* defaultTicket,
                                          IXMLDOMDocument2* job, IXMLDOMDocument2* document, IXMLDOMDocument2* page,
                                          IXMLDOMDocument2* merged, CXString const& printerName, HANDLE userToken) {
  m_changeCounter.Increment();
  SetScope(scope);
  m_printerName = printerName;
  m_userToken = userToken;
  IXMLDOMDocument2* const doms[4] = {defaultTicket, job, document, page};
  for (int i = 0; i < 4; ++i)
    m_tickets[i] = doms[i] ? std::make_unique<PrintTicketXmlDocument>(doms[i]) : nullptr;
  m_merged = merged ? std::make_unique<PrintTicketXmlDocument>(merged) : nullptr;
}

AttributeBytesIndexedList& XpsFilterPrintTicketBase::GetAttributeBytesIndexedListRef() {
  if (m_changeCounter.Get() != m_attributesReadAt) {
    ByteBuffer devmode;
    for (int scope = m_filterScope; scope >= kDefaultScope; --scope) {
      if (!m_tickets[scope]) continue;
      ByteBuffer bytes;
      if (m_tickets[scope]->GetDevmodeFromPrintTicket(bytes) == S_OK) {
        devmode = bytes;
        break;
      }
    }
    SetDevmode(devmode);
  }
  AttributeBytesIndexedList& list =
      PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef(
          PersistentAttributes::GetDataModelDocPropNameSpaceId());
  m_attributesReadAt = m_changeCounter.Get();
  return list;
}

bool XpsFilterPrintTicketBase::HasAttributeBytes() { return !GetAttributeBytesIndexedListRef().IsEmpty(); }

EPrintTicketScope XpsFilterPrintTicketBase::GetFeatureScopeFromName(CXString const& feature) {
  if (StartsWith(feature, u"Page")) return kPTPageScope;
  if (StartsWith(feature, u"Document")) return kPTDocumentScope;
  return kPTJobScope;
}

XpsFilterPrintTicketBase::EFilterPtScope XpsFilterPrintTicketBase::FirstScopeFor(CXString const& feature) const {
  // A reader never looks narrower than its own scope: a job or document reader would otherwise
  // answer from the ticket of whatever page came last.
  const EFilterPtScope featureScope = MsEPrintTicketScopeToEFilterPtScope(GetFeatureScopeFromName(feature));
  return featureScope < m_filterScope ? featureScope : m_filterScope;
}

template <class Ask>
HRESULT XpsFilterPrintTicketBase::AskFromScope(CXString const& feature, Ask ask) {
  HRESULT result = kNotFound;
  for (int scope = FirstScopeFor(feature); scope >= kDefaultScope; --scope) {
    if (!m_tickets[scope]) continue;
    try {
      result = ask(*m_tickets[scope]);
    } catch (TalmoComException const& e) {
      result = static_cast<HRESULT>(e.GetHresult());
    }
    if (SUCCEEDED(result)) {
      m_lastAnswering = static_cast<EFilterPtScope>(scope);
      return result;
    }
  }
  return result;
}

HRESULT XpsFilterPrintTicketBase::XpsFilterGetFeatureOption(CXString const& feature, BSTR* option, BSTR* subOption) {
  CComBSTR name(static_cast<LPCWSTR>(feature));
  return AskFromScope(feature, [&](PrintTicketXmlDocument& ticket) {
    return ticket.GetFeatureOption(name, option, subOption);
  });
}

HRESULT XpsFilterPrintTicketBase::XpsFilterGetScoredPropertyValue(CXString const& feature, CXString const& property,
                                                                  int* value) {
  CComBSTR name(static_cast<LPCWSTR>(feature));
  CComBSTR propertyName(static_cast<LPCWSTR>(property));
  return AskFromScope(feature, [&](PrintTicketXmlDocument& ticket) {
    return ticket.GetScoredPropertyValue(name, propertyName, value);
  });
}

HRESULT XpsFilterPrintTicketBase::DoStandardStatusReturnProcessing(HRESULT result, bool* found, HRESULT* status) {
  const bool notFound = result == kNotFound;
  if (found) *found = !notFound && SUCCEEDED(result);
  if (status) {
    *status = notFound ? S_FALSE : result;
    return S_OK;
  }
  return notFound ? S_OK : result;
}
