// PrintTicketManager: scope tickets loaded, copied down and reset, readers handed out, and the
// DEVMODE of a ticket's text.
#include "PrintTicketManager.h"

#include <new>

#include "CPrintReadStreamToIStream.h"
#include "PrintReadStreamToSeqStream.h"
#include "PrintTicketXmlDocument.h"
#include "TalmoComException.h"
#include "TicketDocDiagnostics.h"
#include "tlmwin/ccombstr.h"
#include "tlmwin/errors.h"
#include "tlmwin/security.h"

namespace {

// Holds one DOM document per level, from the default down to the page, and fills an empty level
// with a copy of the one above. Initialise has to load the default first; until then
// UpdateDefaultPTs, on which resets and readers depend, answers E_PENDING. A part's own ticket
// replaces its level's document, while a part without one empties its level and the narrower ones
// and copies down again. Readers are members set up anew by each GetTicket call, so a pointer
// handed out earlier for that scope shows the newer state. The rewritten part tickets live in a
// separate map.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
constexpr HRESULT kNoTicket = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

/// Ends the thread's impersonation on every way out of the scope it was started in.
class ImpersonationScope {
 public:
  ImpersonationScope() = default;
  ImpersonationScope(ImpersonationScope const&) = delete;
  ImpersonationScope& operator=(ImpersonationScope const&) = delete;
  // Takes the token off the current thread, which then acts under the process's own identity
  // again.
  ~ImpersonationScope() { ::SetThreadToken(nullptr, nullptr); }
};

// Error 5 becomes 0x80070005. A code that is zero or negative as a signed number, such as one that
// is already an HRESULT, is passed on unchanged.
HRESULT LastErrorAsHResult() {
  const auto code = static_cast<LONG>(GetLastError());
  return code <= 0 ? static_cast<HRESULT>(code) : static_cast<HRESULT>(0x80070000u | (code & 0xFFFF));
}

// A new, empty DOM document.
HRESULT NewDocument(ComRef<IXMLDOMDocument2>& document) {
  // COM must already be initialised on the calling thread, or this fails.
  return CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                          reinterpret_cast<void**>(document.Out()));
}

// Loads `document` from a stream; E_FAIL for text that does not parse.
HRESULT LoadFrom(IXMLDOMDocument2* document, IUnknown* stream) {
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_UNKNOWN;
  source.punkVal = stream;
  // MSXML answers malformed text with S_FALSE, a success code, so the flag has to be checked as
  // well as the result.
  VARIANT_BOOL parsed = VARIANT_FALSE;
  const HRESULT hr = document->load(source, &parsed);
  if (FAILED(hr)) return hr;
  return parsed == VARIANT_TRUE ? S_OK : E_FAIL;
}

// Runs `body`, turning whatever it raises into a result.
template <class Body>
HRESULT Guarded(Body body) {
  // Unlike the editor's helper of the same name, this one also catches everything else, which
  // keeps exceptions inside the manager.
  try {
    return body();
  } catch (TalmoComException const& e) {
    return static_cast<HRESULT>(e.GetHresult());
  } catch (std::bad_alloc const&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

PrintTicketManager::PrintTicketManager() = default;

PrintTicketManager::~PrintTicketManager() {
  m_updated.clear();
  m_page = {};
  m_document = {};
  m_job = {};
  m_default = {};
}

// Gives null for the default level and unknown scopes, which MergeTicket treats as nothing to do.
ComRef<IXMLDOMDocument2>* PrintTicketManager::Slot(EPrintTicketScope scope) {
  switch (scope) {
    case kPTPageScope:
      return &m_page;
    case kPTDocumentScope:
      return &m_document;
    case kPTJobScope:
      return &m_job;
    default:
      return nullptr;
  }
}

HRESULT PrintTicketManager::Initialise(IPrintReadStream* defaultTicket, const WCHAR* printerName, HANDLE userToken) {
  m_userToken = userToken;
  m_printerName = printerName ? printerName : u"";
  if (!defaultTicket) return E_POINTER;
  if (m_printerName.IsEmpty()) return E_INVALIDARG;
  if (!::SetThreadToken(nullptr, userToken)) return LastErrorAsHResult();
  // Created only once the token has been set, and destroyed after the load below has finished,
  // whichever way that ends.
  ImpersonationScope impersonation;
  return Guarded([&] {
    ComRef<IStream> stream;
    try {
      *stream.Out() = new CPrintReadStreamToIStream(defaultTicket);
    } catch (std::bad_alloc const&) {
      return E_OUTOFMEMORY;
    }
    return InitialisePrintTickets(stream.Get());
  });
}

// The narrower levels may be copies of the old default, so they are dropped with it and refilled
// on demand. If the load fails the default stays empty, and later requests get E_PENDING.
HRESULT PrintTicketManager::InitialisePrintTickets(IStream* stream) {
  m_default = {};
  m_job = {};
  m_document = {};
  m_page = {};
  return SetPTFromStream(stream, m_default.Out());
}

// On entry `*document` must be null or a reference this method may release. It is replaced only
// after the new text has parsed.
HRESULT PrintTicketManager::SetPTFromStream(IStream* stream, IXMLDOMDocument2** document) {
  if (!stream || !document) return E_POINTER;
  return Guarded([&] {
    ComRef<IXMLDOMDocument2> loaded;
    HRESULT hr = NewDocument(loaded);
    if (FAILED(hr)) return hr;
    LARGE_INTEGER start{};
    // SetPTFromDOMDoc passes a stream it has just written, whose position is at the end.
    hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    hr = LoadFrom(loaded.Get(), stream);
    if (FAILED(hr)) return hr;
    if (*document) (*document)->Release();
    *document = loaded.Detach();
    return S_OK;
  });
}

HRESULT PrintTicketManager::SetPTFromDOMDoc(IXMLDOMDocument2* document, IXMLDOMDocument2** slot) {
  if (!document) return E_POINTER;
  // The copy goes through the document's text, so that it shares nothing with the source.
  ComRef<IStream> stream;
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
  if (FAILED(hr)) return hr;
  VARIANT destination;
  VariantInit(&destination);
  destination.vt = VT_UNKNOWN;
  destination.punkVal = stream.Get();
  hr = document->save(destination);
  if (FAILED(hr)) return hr;
  return SetPTFromStream(stream.Get(), slot);
}

// Reads the part's content through a forward-only adapter and therefore loads it directly, since
// SetPTFromStream needs a stream that can seek.
HRESULT PrintTicketManager::MergeTicket(EPrintTicketScope scope, IPartPrintTicket* ticket) {
  if (!ticket) return E_POINTER;
  return Guarded([&] {
    ComRef<IXMLDOMDocument2> loaded;
    HRESULT hr = NewDocument(loaded);
    if (FAILED(hr)) return hr;
    ComRef<IPrintReadStream> content;
    hr = ticket->GetStream(content.Out());
    if (FAILED(hr)) return hr;
    if (!content) return E_FAIL;
    ComRef<ISequentialStream> sequential;
    *sequential.Out() = new pfp::PrintReadStreamToSeqStream(content.Get());
    hr = LoadFrom(loaded.Get(), sequential.Get());
    if (FAILED(hr)) return hr;
    return MergeTicket(scope, loaded.Get());
  });
}

// Nothing is combined here: the level's document is replaced by a copy of `ticket`.
HRESULT PrintTicketManager::MergeTicket(EPrintTicketScope scope, IXMLDOMDocument2* ticket) {
  ComRef<IXMLDOMDocument2>* slot = Slot(scope);
  if (!slot) return S_OK;
  return SetPTFromDOMDoc(ticket, slot->Out());
}

// "No ticket" arrives in two forms, ERROR_NOT_FOUND or success with a null pointer, and both reset
// the scope. Other failures are returned with the levels untouched.
template <class Part>
HRESULT PrintTicketManager::TakePartTicket(EPrintTicketScope scope, Part* part) {
  if (!part) return E_POINTER;
  ComRef<IPartPrintTicket> ticket;
  const HRESULT hr = part->GetPrintTicket(ticket.Out());
  if (SUCCEEDED(hr) && ticket) return MergeTicket(scope, ticket.Get());
  if (hr == kNotFound || (SUCCEEDED(hr) && !ticket)) {
    FreePrintTickets(scope);
    return UpdateDefaultPTs(scope);
  }
  return hr;
}

HRESULT PrintTicketManager::InitializeWithPrintTicket(IFixedDocumentSequence* sequence) {
  return TakePartTicket(kPTJobScope, sequence);
}

HRESULT PrintTicketManager::InitializeWithPrintTicket(IFixedDocument* document) {
  return TakePartTicket(kPTDocumentScope, document);
}

HRESULT PrintTicketManager::InitializeWithPrintTicket(IFixedPage* page) { return TakePartTicket(kPTPageScope, page); }

// The level is first rebuilt from the one above, so a null `ticket` leaves the inherited copy in
// place. Without a default ticket this ends in E_PENDING before anything is merged.
HRESULT PrintTicketManager::InitializeWithPrintTicket(EPrintTicketScope scope, IXMLDOMDocument2* ticket) {
  FreePrintTickets(scope);
  HRESULT hr = UpdateDefaultPTs(scope);
  if (SUCCEEDED(hr) && ticket) hr = MergeTicket(scope, ticket);
  return hr;
}

// Works from the top down, because each copy needs the level above it. With only the default
// loaded, a page request copies default to job, job to document and document to page. Levels that
// are already filled are kept.
HRESULT PrintTicketManager::UpdateDefaultPTs(EPrintTicketScope scope) {
  if (!m_default) return E_PENDING;
  HRESULT hr = S_OK;
  if (!m_job) hr = SetPTFromDOMDoc(m_default.Get(), m_job.Out());
  if (FAILED(hr)) return hr;
  if ((scope == kPTDocumentScope || scope == kPTPageScope) && !m_document)
    hr = SetPTFromDOMDoc(m_job.Get(), m_document.Out());
  if (FAILED(hr)) return hr;
  if (scope == kPTPageScope && !m_page) hr = SetPTFromDOMDoc(m_document.Get(), m_page.Out());
  return hr;
}

// A narrower level may have been copied from the one being freed, so it goes too: the job scope
// clears all three, the document scope clears document and page, and the page scope clears only
// the page.
void PrintTicketManager::FreePrintTickets(EPrintTicketScope scope) {
  m_page = {};
  if (scope == kPTDocumentScope || scope == kPTJobScope) m_document = {};
  if (scope == kPTJobScope) m_job = {};
}

HRESULT PrintTicketManager::GetTicket(EPrintTicketScope scope, XpsFilterPrintTicket** reader) {
  if (!reader) return E_POINTER;
  const HRESULT hr = UpdateDefaultPTs(scope);
  if (FAILED(hr)) return hr;
  *reader = nullptr;
  XpsFilterPrintTicket* chosen = scope == kPTPageScope       ? &m_pageReader
                                 : scope == kPTDocumentScope ? &m_documentReader
                                 : scope == kPTJobScope      ? &m_jobReader
                                                             : nullptr;
  // The default level has no reader of its own.
  if (!chosen) return E_FAIL;
  const HRESULT made = Guarded([&] {
    chosen->Initialize(scope, m_default.Get(), m_job.Get(), m_document.Get(), m_page.Get(), nullptr, m_printerName,
                       m_userToken);
    *reader = chosen;
    return S_OK;
  });
  // A scope's document that is no print ticket (a relationship naming another part) gives no
  // reader; that is a failure, never a success without one.
  if (made == S_OK && *reader) return S_OK;
  *reader = nullptr;
  return FAILED(made) ? made : kNoTicket;
}

HRESULT PrintTicketManager::AddUpdatedPrintTicketToMap(IPartPrintTicket* ticket) {
  if (!ticket) return E_POINTER;
  return Guarded([&] {
    CComBSTR uri;
    const HRESULT hr = ticket->GetUri(&uri);
    if (FAILED(hr)) return hr;
    CXString name(uri.View().empty() ? u"" : static_cast<LPCWSTR>(uri), static_cast<int>(uri.View().size()));
    if (m_updated.find(name) == m_updated.end()) {
      // `held` takes the pointer over without adding a reference, so one is added for the map
      // here.
      ticket->AddRef();
      ComRef<IPartPrintTicket> held;
      *held.Out() = ticket;
      m_updated.emplace(name, std::move(held));
    }
    return hr;
  });
}

// The pointer is borrowed from the map, whose entries stay until the manager is destroyed; a
// caller that keeps it longer needs its own reference.
HRESULT PrintTicketManager::GetUpdatedPrintTicketFromMap(CXString const& partName, IPartPrintTicket** ticket) {
  if (!ticket) return E_POINTER;
  auto found = m_updated.find(partName);
  *ticket = found == m_updated.end() ? nullptr : found->second.Get();
  return *ticket ? S_OK : S_FALSE;
}

HRESULT PrintTicketManager::GetDevmodeFromPrintTicketString(const WCHAR* ticket, ByteBuffer& devmode) {
  // Cleared before any check, so that an early return cannot leave bytes from a previous call in
  // the buffer.
  devmode.clear();
  if (!ticket) return E_POINTER;
  return Guarded([&] {
    ComRef<IXMLDOMDocument2> document;
    HRESULT hr = NewDocument(document);
    if (FAILED(hr)) return hr;
    CComBSTR text(ticket);
    VARIANT_BOOL parsed = VARIANT_FALSE;
    hr = document->loadXML(text, &parsed);
    if (FAILED(hr) || parsed != VARIANT_TRUE) return FAILED(hr) ? hr : S_FALSE;
    PrintTicketXmlDocument wrapped(document.Get());
    return wrapped.GetDevmodeFromPrintTicket(devmode);
  });
}
