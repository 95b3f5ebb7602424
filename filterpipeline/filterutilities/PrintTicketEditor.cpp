// The print-ticket editor: the part's ticket (or an empty one) loaded for editing, a new ticket
// part made under the scope-suffixed name, and the edited ticket copied into it and set on the part.
#include "PrintTicketEditor.h"

#include <cstdio>
#include <new>

#include "CPrintReadStreamToIStream.h"
#include "PrintSchemaNamespaces.h"
#include "TalmoComException.h"
#include "tlmwin/ccombstr.h"
#include "tlmwin/kernel.h"

namespace {

// Gives one sequence, document or page a rewritten print ticket. A constructor fetches the part's
// current ticket and derives a scope-suffixed name from it. One of two getters then creates the
// new output part, loads a DOM and hands out an editable document over it; one getter needs an
// existing ticket, the other refuses it. CommitChanges saves that same DOM into the new part's
// stream, closes the stream and sets the ticket, so a getter has to succeed first. The manager's
// map, keyed by part name, lets parts whose tickets had the same name share one rewritten ticket.
constexpr ULONG kCopyChunk = 8192;

// The ticket document with the two members of its base the editor needs.
class EditedTicketDocument final : public PrintTicketXmlDocument {
 public:
  using PrintTicketXmlDocument::PrintTicketXmlDocument;
  using PrintSchemaXmlDocument::AppendXMLAttribute;
  using PrintSchemaXmlDocument::GetPrefixFromURI;
};

// Lets the lambdas below use constructors and string operations that raise, while their methods
// still answer with an HRESULT. Exceptions of other types than these two pass on to the caller.
template <class Body>
HRESULT Guarded(Body body) {
  try {
    return body();
  } catch (TalmoComException const& exception) {
    return static_cast<HRESULT>(exception.GetHresult());
  } catch (std::bad_alloc const&) {
    return E_OUTOFMEMORY;
  }
}

// The part names' numbers: the unsigned 32-bit values as "%u"/"%x" print them ("%d" the same bits).
CXString Formatted(const char* format, ULONG a, ULONG b) {
  // The longest name made here is the page one: 10 + 5 + 11 + 4 + 10 + 4 = 44 characters and a
  // terminator. snprintf would cut anything beyond the buffer.
  char text[96];
  // A format with a single conversion ignores the second value, which is why the job names pass 0.
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(a), static_cast<unsigned>(b));
  return CXString(text);
}

// A DOM document's text as a stream positioned at its start.
HRESULT SavedText(IXMLDOMDocument2* document, ComRef<IStream>& stream) {
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
  if (FAILED(hr)) return hr;
  VARIANT destination;
  VariantInit(&destination);
  // The variant only borrows the stream: no reference is added, so it must not be cleared with
  // VariantClear, which would release the stream once too often.
  destination.vt = VT_UNKNOWN;
  destination.punkVal = stream.Get();
  hr = document->save(destination);
  if (FAILED(hr)) return hr;
  // Saving leaves the position behind the last byte, so a reader would get nothing without this
  // rewind.
  LARGE_INTEGER start{};
  return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

}  // namespace

// The public constructors delegate here first, because TakeExistingTicket needs m_scope to choose
// the suffix. A null writer is accepted and shows up later as E_PENDING from the getters. The
// manager is held by reference and must outlive the editor.
PrintTicketEditor::PrintTicketEditor(Scope scope, IXpsDocumentConsumer* writer, PrintTicketManager& manager)
    : m_scope(scope), m_manager(manager) {
  if (writer) {
    writer->AddRef();
    *m_writer.Out() = writer;
  }
}

PrintTicketEditor::PrintTicketEditor(IXpsDocumentConsumer* writer, IFixedDocumentSequence* sequence,
                                     PrintTicketManager& manager)
    : PrintTicketEditor(kJob, writer, manager) {
  if (!sequence) return;
  sequence->AddRef();
  *m_sequence.Out() = sequence;
  IPartPrintTicket* ticket = nullptr;
  // A constructor cannot return this result, so TakeExistingTicket folds a failure into "the part
  // has no ticket".
  const HRESULT hr = sequence->GetPrintTicket(&ticket);
  TakeExistingTicket(hr, ticket);
}

PrintTicketEditor::PrintTicketEditor(IXpsDocumentConsumer* writer, IFixedDocument* document, ULONG documentNumber,
                                     PrintTicketManager& manager)
    : PrintTicketEditor(kDocument, writer, manager) {
  m_documentNumber = documentNumber;
  if (!document) return;
  document->AddRef();
  *m_document.Out() = document;
  IPartPrintTicket* ticket = nullptr;
  const HRESULT hr = document->GetPrintTicket(&ticket);
  TakeExistingTicket(hr, ticket);
}

PrintTicketEditor::PrintTicketEditor(IXpsDocumentConsumer* writer, IFixedPage* page, ULONG pageNumber,
                                     PrintTicketManager& manager)
    : PrintTicketEditor(kPage, writer, manager) {
  m_pageNumber = pageNumber;
  if (!page) return;
  page->AddRef();
  *m_page.Out() = page;
  IPartPrintTicket* ticket = nullptr;
  const HRESULT hr = page->GetPrintTicket(&ticket);
  TakeExistingTicket(hr, ticket);
}

PrintTicketEditor::~PrintTicketEditor() = default;

// Takes over the reference GetPrintTicket handed out, either keeping or releasing it. Success
// codes other than S_OK also count as no ticket.
void PrintTicketEditor::TakeExistingTicket(HRESULT hr, IPartPrintTicket* ticket) {
  if (hr != S_OK || !ticket) {
    if (ticket) ticket->Release();
    return;
  }
  *m_existingTicket.Out() = ticket;
  m_hasExistingTicket = true;
  try {
    // The name is not made unique here: two parts that share a ticket part must arrive at the same
    // name, since it is the key for the manager's map.
    GetUriWithScopeSuffixAdded(ticket, m_ticketUri, false);
  } catch (std::bad_alloc const&) {
    m_ticketUri.Empty();
  }
}

// For page 3, "/Metadata/A.xml" becomes "/Metadata/A_p.xml"; with `unique` and a tick count of 255
// it becomes "/Metadata/A_p_3_ff.xml". On failure `uri` is left empty.
HRESULT PrintTicketEditor::GetUriWithScopeSuffixAdded(IPartPrintTicket* ticket, CXString& uri, bool unique) {
  uri.Empty();
  if (!ticket) return E_POINTER;
  CComBSTR name;
  const HRESULT hr = ticket->GetUri(&name);
  if (FAILED(hr)) return hr;
  const CXString full(name.Length() ? static_cast<const WCHAR*>(name) : u"", static_cast<int>(name.Length()));
  const WCHAR* suffix = m_scope == kPage ? u"_p" : m_scope == kDocument ? u"_d" : u"";
  // A job ticket is marked only when its name already carries a narrower scope's suffix:
  // "/x_d.xml" becomes "/x_d_j.xml", while "/x.xml" stays as it is.
  if (m_scope == kJob && (full.Find(u"_d.") >= 0 || full.Find(u"_p.") >= 0)) suffix = u"_j";
  const int dot = full.ReverseFind(u'.');
  CXString base = dot >= 0 ? full.Left(dot) : full;
  const CXString extension = dot >= 0 ? full.Mid(dot) : CXString();
  // A name that already ends in the suffix is not given it twice, so "/x_p.xml" is unchanged for a
  // page.
  if (*suffix && base.Right(2).Compare(suffix) != 0) base += suffix;
  if (unique) {
    const ULONG ticks = GetTickCount();
    if (m_scope == kJob)
      base += Formatted("_%u", ticks, 0);
    else
      base += Formatted("_%u_%x", m_scope == kDocument ? m_documentNumber : m_pageNumber, ticks);
  }
  uri = base + extension;
  return S_OK;
}

// The map lends its pointer without a reference, so there is nothing to release.
bool PrintTicketEditor::HasPrintTicketAlreadyBeenUpdatedForThisUri() {
  if (!m_hasExistingTicket) return false;
  IPartPrintTicket* updated = nullptr;
  return m_manager.GetUpdatedPrintTicketFromMap(m_ticketUri, &updated) == S_OK;
}

// S_FALSE passes through when nothing is recorded under the name.
HRESULT PrintTicketEditor::TryToSynchAndCommitThisPrintTicketWithMatchFromMap() {
  IPartPrintTicket* updated = nullptr;
  const HRESULT hr = m_manager.GetUpdatedPrintTicketFromMap(m_ticketUri, &updated);
  if (hr != S_OK) return hr;
  if (m_document) return m_document->SetPrintTicket(updated);
  if (m_page) return m_page->SetPrintTicket(updated);
  return E_INVALIDARG;
}

HRESULT PrintTicketEditor::MakeNewPart(CXString const& uri) {
  return m_writer->GetNewEmptyPart(uri, IID_IPartPrintTicket, reinterpret_cast<void**>(m_newTicket.Out()),
                                   m_newTicketStream.Out());
}

// S_FALSE comes before the other checks, so a caller can turn to the ticket in the map. The
// document handed out stays owned by the editor, and a repeated call before the commit returns the
// same one.
HRESULT PrintTicketEditor::TryToGetPointerToPrintTicketXmlDocument(PrintTicketXmlDocument** document) {
  if (!m_hasExistingTicket || HasPrintTicketAlreadyBeenUpdatedForThisUri()) return S_FALSE;
  if (!m_writer) return E_PENDING;
  if (!document) return E_POINTER;
  if (m_ticketDocument) {
    *document = m_ticketDocument.get();
    return S_OK;
  }
  HRESULT hr = MakeNewPart(m_ticketUri);
  if (FAILED(hr)) return hr;
  return Guarded([&] {
    ComRef<IPrintReadStream> content;
    HRESULT result = m_existingTicket->GetStream(content.Out());
    if (FAILED(result)) return result;
    ComRef<IStream> stream;
    *stream.Out() = new CPrintReadStreamToIStream(content.Get());
    result = PrintTicketManager::SetPTFromStream(stream.Get(), m_ticketDom.Out());
    if (FAILED(result)) return result;
    auto edited = std::make_unique<EditedTicketDocument>(m_ticketDom.Get());
    CComBSTR privateUri(GetPrivateKeywordsNamespaceUri());
    CComBSTR prefix;
    result = edited->GetPrefixFromURI(privateUri, &prefix);
    if (FAILED(result)) return result;
    // No prefix is bound to the private namespace yet, so one is declared on the root for names in
    // that namespace to use.
    if (result == S_FALSE) {
      ComRef<IXMLDOMElement> root;
      result = m_ticketDom->get_documentElement(root.Out());
      if (FAILED(result)) return result;
      result = edited->AppendXMLAttribute(root.Get(), u"xmlns:tlmk", u"", privateUri);
      if (FAILED(result)) return result;
    }
    // Stored only after every step has succeeded, so a failure never leaves a half-prepared
    // document to be handed out by a later call.
    m_ticketDocument = std::move(edited);
    *document = m_ticketDocument.get();
    return S_OK;
  });
}

HRESULT PrintTicketEditor::GetPointerToNewEmptyPrintTicketXmlDocument(PrintTicketXmlDocument** document) {
  if (m_hasExistingTicket) return E_FAIL;
  if (!m_writer) return E_PENDING;
  if (!document) return E_POINTER;
  if (m_ticketDocument) {
    *document = m_ticketDocument.get();
    return S_OK;
  }
  return Guarded([&] {
    const ULONG ticks = GetTickCount();
    // Page 2 at tick count 500 gets "/METADATA/Page_2_PT_500.xml".
    const CXString uri = m_scope == kJob        ? Formatted("/METADATA/Job_PT_%u.xml", ticks, 0)
                         : m_scope == kDocument ? Formatted("/METADATA/Doc_%d_PT_%u.xml", m_documentNumber, ticks)
                                                : Formatted("/METADATA/Page_%d_PT_%u.xml", m_pageNumber, ticks);
    HRESULT hr = MakeNewPart(uri);
    if (FAILED(hr)) return hr;
    IXMLDOMDocument2* defaults = m_manager.GetPtrToDefaultPrintTicket();
    if (!defaults) return E_PENDING;
    ComRef<IStream> text;
    // Going through text gives the editor a DOM of its own; emptying the root below would
    // otherwise empty the manager's default ticket.
    hr = SavedText(defaults, text);
    if (FAILED(hr)) return hr;
    hr = PrintTicketManager::SetPTFromStream(text.Get(), m_ticketDom.Out());
    if (FAILED(hr)) return hr;
    auto made = std::make_unique<PrintTicketXmlDocument>(m_ticketDom.Get());
    ComRef<IXMLDOMElement> root;
    hr = m_ticketDom->get_documentElement(root.Out());
    if (FAILED(hr)) return hr;
    // MSXML reports a missing root as S_FALSE with a null pointer, which FAILED does not catch.
    if (!root) return E_FAIL;
    ComRef<IXMLDOMNodeList> children;
    hr = root->get_childNodes(children.Out());
    if (FAILED(hr)) return hr;
    long count = 0;
    if (children) children->get_length(&count);
    // The child list is live, so removal runs from the end to keep the remaining indices valid:
    // three children go as 2, 1, 0. Attributes are not child nodes, so the root's namespace
    // declarations survive.
    for (long i = count - 1; i >= 0; --i) {
      ComRef<IXMLDOMNode> child, removed;
      hr = children->get_item(i, child.Out());
      if (FAILED(hr)) return hr;
      hr = root->removeChild(child.Get(), removed.Out());
      if (FAILED(hr)) return hr;
    }
    m_ticketDocument = std::move(made);
    *document = m_ticketDocument.get();
    return S_OK;
  });
}

// Copies until a read returns no bytes: 20000 bytes go out as 8192, 8192 and 3616.
HRESULT PrintTicketEditor::CopyTicketIntoNewPart() {
  if (!m_ticketDom) return E_FAIL;
  ComRef<IStream> text;
  HRESULT hr = SavedText(m_ticketDom.Get(), text);
  if (FAILED(hr)) return hr;
  char chunk[kCopyChunk];
  for (;;) {
    ULONG read = 0;
    hr = text->Read(chunk, kCopyChunk, &read);
    if (FAILED(hr) || read == 0) return hr;
    ULONG written = 0;
    hr = m_newTicketStream->WriteBytes(chunk, read, &written);
    if (FAILED(hr)) return hr;
    // A short write counts as a failure, which makes CommitChanges leave the part's old ticket in
    // place.
    if (written != read) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
  }
}

// Each public constructor fills at most one of these three members, so the order of the tests does
// not matter.
HRESULT PrintTicketEditor::SetTicketOnPart(IPartPrintTicket* ticket) {
  if (m_sequence) return m_sequence->SetPrintTicket(ticket);
  if (m_document) return m_document->SetPrintTicket(ticket);
  if (m_page) return m_page->SetPrintTicket(ticket);
  return E_INVALIDARG;
}

HRESULT PrintTicketEditor::CommitChanges() {
  HRESULT copied = S_OK;
  if (m_newTicketStream) {
    // The result is held back rather than returned at once, so that the stream is closed after a
    // failed copy too.
    copied = Guarded([&] { return CopyTicketIntoNewPart(); });
    m_newTicketStream->Close();
    m_newTicketStream = {};
  }
  if (!m_newTicket) return E_FAIL;
  // A ticket cut short must not replace the part's own: the old one stays.
  if (FAILED(copied)) return copied;
  const HRESULT hr = SetTicketOnPart(m_newTicket.Get());
  // The ticket is filed under the new part's own name, where later editors with the same derived
  // name look. The caller gets the result of setting, not of recording.
  m_manager.AddUpdatedPrintTicketToMap(m_newTicket.Get());
  return hr;
}
