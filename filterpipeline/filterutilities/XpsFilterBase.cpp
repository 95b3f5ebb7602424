// The XPS filter's part loop: COM for the filter's thread, the reader and writer, the manager's
// default ticket, then each part sorted by kind and handed to its handler; the end told to the
// pipeline once, a failure asked to stop the pipeline unless the pipeline stopped the filter.
#include "XpsFilterBase.h"

#include <new>

#include "BasicExecutionContext.h"
#include "ExecutionContextLifetime.h"
#include "TalmoException.h"
#include "UtilitiesDllPerThreadStorage.h"

namespace {

// StartOperation sets up the thread and the members, then RunPartLoop pulls one part at a time and
// HandlePart finds its kind by asking for interfaces. While m_firstPagePending is set, the three
// document-level kinds wait in the m_held slots, each with a reference of its own; the first page
// empties the slots through HandOnHeldParts, and later parts go directly to their handlers.
// Results travel back as HRESULTs, and the first failure ends the loop. InitialiseXDIO must have
// succeeded before the loop runs.
constexpr WCHAR kSourceFile[] = u"" __FILE__;
// The execution context the part loop is traced under, and the source lines of its catch sites.
constexpr int kStartOperationContext = 31637;
constexpr int kPartFailureLine = 236;
constexpr int kStartOperationLine = 296;

void Show(bool suppress, std::exception const* exception, int line) {
  TalmoException::DisplayExceptionMessage(false, suppress, exception, CXString(kSourceFile), line,
                                          CXString(u"XpsFilterBase::StartOperation"),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, 0u,
                                          CXString());
}

template <class T>
void ReleaseHeld(T*& slot) {
  if (slot) slot->Release();
  slot = nullptr;
}

// Holds `part` in `slot` (the same part again changes nothing, another replaces the held one).
template <class T>
void Hold(T*& slot, T* part) {
  if (slot == part) return;
  // The new part gets its reference before the old one loses its own, so the slot never points at
  // a part it does not own.
  part->AddRef();
  if (slot) slot->Release();
  slot = part;
}

// Uninitialises COM for the thread when the loop entered an apartment.
class Apartment {
 public:
  Apartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~Apartment() {
    // S_FALSE, the answer when the thread was already initialised, also counts as success and
    // needs its matching CoUninitialize. A failed call must not be balanced.
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  Apartment(Apartment const&) = delete;
  Apartment& operator=(Apartment const&) = delete;
  HRESULT Result() const { return m_result; }

 private:
  HRESULT m_result;
};

}  // namespace

XpsFilterBase::~XpsFilterBase() {
  // The slots are still filled when the job ended before its first page, because only
  // HandOnHeldParts empties them earlier.
  ReleaseHeld(m_heldFixedDocument);
  ReleaseHeld(m_heldSequence);
  ReleaseHeld(m_heldDocument);
  ReleaseReaderAndWriter();
}

void XpsFilterBase::ReleaseReaderAndWriter() {
  ReleaseHeld(m_reader);
  ReleaseHeld(m_writer);
}

HRESULT XpsFilterBase::StartOperation() {
  HRESULT hr = S_OK;
  try {
    ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
        kStartOperationContext, CXString(kSourceFile), CXString(u"XpsFilterBase::StartOperation"), __LINE__, false,
        CXString()));
    Apartment apartment;
    hr = apartment.Result();
    if (SUCCEEDED(hr)) hr = InitialiseXDIO();
    if (SUCCEEDED(hr)) hr = InitializePrintTicketManager();
    if (SUCCEEDED(hr)) hr = RunPartLoop();
    if (FAILED(hr)) {
      if (IsFinished())
        hr = S_OK;
      else
        RequestShutdown(hr);
    }
  } catch (std::bad_alloc const& exception) {
    Show(false, &exception, kStartOperationLine);
    hr = E_FAIL;
  } catch (std::exception const& exception) {
    Show(false, &exception, kStartOperationLine);
    hr = E_FAIL;
  } catch (...) {
    Show(false, nullptr, kStartOperationLine);
    hr = E_FAIL;
  }
  // Stands after the try block so that success, failure and caught exceptions all pass through it
  // exactly once.
  FilterFinished();
  return hr;
}

HRESULT XpsFilterBase::RunPartLoop() {
  // The writer hears of the end on every way out of the loop.
  struct CloseAtEnd {
    // The destructor calls through this pointer unchecked, so an override of InitialiseXDIO that
    // reports success must leave m_writer set, and m_reader too for the loop below.
    IXpsDocumentConsumer* writer;
    ~CloseAtEnd() { writer->CloseSender(); }
  } closeAtEnd{m_writer};
  HRESULT hr = S_OK;
  while (SUCCEEDED(hr)) {
    ComRef<IUnknown> part;
    hr = m_reader->GetXpsPart(part.Out());
    if (FAILED(hr)) break;
    // A successful call without a part marks the end of the input. The stop is tested after the
    // fetch, so a part that arrives once the filter is finished is released, not handled. The
    // result of OnFinalize becomes the result of the loop.
    if (!part || IsFinished()) {
      hr = OnFinalize();
      break;
    }
    try {
      hr = HandlePart(part.Get());
    } catch (TalmoException const& exception) {
      // Only a TalmoException is turned into a result here; other exceptions leave the loop for
      // the handlers in StartOperation. E_FAIL ends the loop without a call to OnFinalize.
      Show(true, &exception, kPartFailureLine);
      hr = E_FAIL;
    }
  }
  return hr;
}

HRESULT XpsFilterBase::HandlePart(IUnknown* part) {
  ComRef<IXpsDocument> document;
  ComRef<IFixedDocumentSequence> sequence;
  ComRef<IFixedDocument> fixedDocument;
  ComRef<IFixedPage> page;
  // Each successful query adds a reference that the ComRef drops on return, which is why Hold
  // takes another one for a part that has to outlive this call.
  if (SUCCEEDED(part->QueryInterface(IID_IXpsDocument, reinterpret_cast<void**>(document.Out())))) {
    // Counts document-level parts of all three kinds: one document, one sequence and one fixed
    // document make 3.
    ++m_documentCount;
    if (!m_firstPagePending) return OnXpsDocument(document.Get());
    Hold(m_heldDocument, document.Get());
    return S_OK;
  }
  if (SUCCEEDED(part->QueryInterface(IID_IFixedDocumentSequence, reinterpret_cast<void**>(sequence.Out())))) {
    ++m_documentCount;
    if (!m_firstPagePending) return OnFixedDocumentSequence(sequence.Get());
    Hold(m_heldSequence, sequence.Get());
    return S_OK;
  }
  if (SUCCEEDED(part->QueryInterface(IID_IFixedDocument, reinterpret_cast<void**>(fixedDocument.Out())))) {
    ++m_documentCount;
    if (!m_firstPagePending) return OnFixedDocument(fixedDocument.Get());
    Hold(m_heldFixedDocument, fixedDocument.Get());
    return S_OK;
  }
  if (SUCCEEDED(part->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(page.Out())))) {
    if (m_firstPagePending) {
      // When a held part fails, the page is neither counted nor sent.
      const HRESULT hr = HandOnHeldParts();
      if (FAILED(hr)) return hr;
    }
    ++m_pageCount;
    return OnFixedPage(page.Get());
  }
  // Other kinds of part are not held: they go to the writer at once, even while document-level
  // parts are still waiting for the first page.
  return m_writer->SendXpsUnknown(part);
}

HRESULT XpsFilterBase::HandOnHeldParts() {
  // Cleared before the handlers run, so the held parts are handed on at most once, even if one of
  // them fails.
  m_firstPagePending = false;
  // A held part's failure would otherwise be lost behind the page's result: it ends the loop.
  HRESULT hr = S_OK;
  if (m_heldDocument) {
    hr = OnXpsDocument(m_heldDocument);
    ReleaseHeld(m_heldDocument);
  }
  // After a failure the remaining slots are released without being sent.
  if (SUCCEEDED(hr) && m_heldSequence) hr = OnFixedDocumentSequence(m_heldSequence);
  ReleaseHeld(m_heldSequence);
  if (SUCCEEDED(hr) && m_heldFixedDocument) hr = OnFixedDocument(m_heldFixedDocument);
  ReleaseHeld(m_heldFixedDocument);
  return hr;
}

HRESULT XpsFilterBase::OnXpsDocument(IXpsDocument* document) {
  if (!document) return E_POINTER;
  return m_writer->SendXpsDocument(document);
}

HRESULT XpsFilterBase::OnFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  const HRESULT hr = m_printTicketManager.InitializeWithPrintTicket(sequence);
  if (FAILED(hr)) return hr;
  return m_writer->SendFixedDocumentSequence(sequence);
}

HRESULT XpsFilterBase::OnFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  const HRESULT hr = m_printTicketManager.InitializeWithPrintTicket(document);
  if (FAILED(hr)) return hr;
  return m_writer->SendFixedDocument(document);
}

HRESULT XpsFilterBase::OnFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  return m_writer->SendFixedPage(page);
}

HRESULT XpsFilterBase::OnFinalize() { return S_OK; }

HRESULT XpsFilterBase::InitialiseXDIO() {
  // The requests below write raw pointers into the members, so references from an earlier call
  // have to be released first.
  ReleaseReaderAndWriter();
  if (!m_communicator) return E_PENDING;
  HRESULT hr = m_communicator->RequestReader(reinterpret_cast<void**>(&m_reader));
  if (SUCCEEDED(hr)) hr = m_communicator->RequestWriter(reinterpret_cast<void**>(&m_writer));
  // Also covers a request that succeeds but leaves a null pointer, which is answered with E_FAIL.
  // Both members are released together, so a reader is not kept without its writer.
  if (FAILED(hr) || !m_reader || !m_writer) {
    ReleaseReaderAndWriter();
    return FAILED(hr) ? hr : E_FAIL;
  }
  // These references only prove that both objects support the interfaces the loop uses; they are
  // dropped on return, and the members keep their own.
  ComRef<IXpsDocumentProvider> provider;
  ComRef<IXpsDocumentConsumer> consumer;
  if (FAILED(m_reader->QueryInterface(IID_IXpsDocumentProvider, reinterpret_cast<void**>(provider.Out()))) ||
      FAILED(m_writer->QueryInterface(IID_IXpsDocumentConsumer, reinterpret_cast<void**>(consumer.Out())))) {
    RequestShutdown(E_FAIL);
    return E_FAIL;
  }
  return S_OK;
}
