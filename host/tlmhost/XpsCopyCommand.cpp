// tlmhost xps copy: an ".xps" package run through the pipeline with a copying stage built on the
// XPS filter base: every part passed on, each page copied with its resources (linked from its
// source, written once through the resource cache), and the given ticket edits made per scope.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CFileResourceCache.h"
#include "CResourceCopier.h"
#include "PrintTicketEditor.h"
#include "ProcessUserToken.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoComException.h"
#include "TicketCommand.h"
#include "TicketFile.h"
#include "UserFile.h"
#include "XpsFilterBase.h"
#include "tlmwin/ccombstr.h"
#include "tlmwin/unicode.h"
#include "tlmwin/xpspipeline.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "xps copy IN.xps OUT.xps [job|document|page:FEATURE=OPTION...]";
// The printer the pipeline names to the stage: the copy prints to no queue.
constexpr char16_t kPipelinePrinter[] = u"tlmhost xps copy";
// The user's default ticket: empty, so an edit of a part without a ticket gives a ticket of the edit alone.
constexpr char kDefaultTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\"/>";

/// One FEATURE=OPTION selection of the Print Schema keywords for one scope.
struct TicketEdit {
  EPrintTicketScope scope;
  std::u16string feature;
  std::u16string option;
};

// A keyword's local name: a letter or "_", then letters, digits, ".", "-" or "_".
bool IsKeywordName(std::string const& name) {
  if (name.empty() || name.size() > 256) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name.front())) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  return true;
}

TicketEdit ParseEdit(std::string const& text) {
  const std::size_t colon = text.find(':');
  const std::size_t equals = text.find('=', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || equals == std::string::npos)
    throw SpoolerUsage{kUsage, "'" + text + "' is no SCOPE:FEATURE=OPTION"};
  const std::string scope = text.substr(0, colon);
  const std::string feature = text.substr(colon + 1, equals - colon - 1);
  const std::string option = text.substr(equals + 1);
  TicketEdit edit{kPTJobScope, U16(feature), U16(option)};
  if (scope == "document")
    edit.scope = kPTDocumentScope;
  else if (scope == "page")
    edit.scope = kPTPageScope;
  else if (scope != "job")
    throw SpoolerUsage{kUsage, "unknown scope '" + scope + "' (job, document or page)"};
  if (!IsKeywordName(feature) || !IsKeywordName(option))
    throw SpoolerUsage{kUsage, "'" + text + "': a feature and an option are keyword names"};
  return edit;
}

// Selects the option for the keywords feature, replacing the feature's old selection.
HRESULT SelectOption(PrintTicketXmlDocument& ticket, TicketEdit const& edit) {
  try {
    CComBSTR feature(edit.feature), option(edit.option);
    ComRef<IXMLDOMNode> old, parent, removed;
    if (ticket.FeaturePresent(feature, old.Out()) == S_OK) {
      HRESULT hr = old->get_parentNode(parent.Out());
      if (SUCCEEDED(hr) && parent) hr = parent->removeChild(old.Get(), removed.Out());
      if (FAILED(hr)) return hr;
    }
    ComRef<IXMLDOMElement> featureElement, optionElement, root;
    ticket.CreateFeatureOptionPair(true, feature, true, option, featureElement.Out(), optionElement.Out());
    HRESULT hr = ticket.GetDomDocPtr()->get_documentElement(root.Out());
    if (FAILED(hr) || !root) return FAILED(hr) ? hr : E_FAIL;
    ComRef<IXMLDOMNode> appended;
    return root->appendChild(featureElement.Get(), appended.Out());
  } catch (TalmoComException const& exception) {
    return static_cast<HRESULT>(exception.GetHresult());
  }
}

/// Carries one resource of a source page into the output under its own name and kind.
class ResourceCopy final : public IResWriter {
 public:
  ResourceCopy(CComBSTR uri, IPartBase* source) : m_uri(std::move(uri)), m_source(source) {
    ComRef<IUnknown> probe;
    if (SUCCEEDED(source->QueryInterface(IID_IPartFont, reinterpret_cast<void**>(probe.Out()))))
      m_kind = &IID_IPartFont;
    else if (SUCCEEDED(source->QueryInterface(IID_IPartImage, reinterpret_cast<void**>(probe.Out()))))
      m_kind = &IID_IPartImage;
  }
  HRESULT WriteResourceData(IPartBase*, IPrintWriteStream* stream) override { return CopyStream(m_source, stream); }
  HRESULT GetResourceKey(BSTR* key) override { return Hand(key); }
  HRESULT GetResourceUri(BSTR* uri) override { return Hand(uri); }
  REFIID GetResourcePartIid() override { return *m_kind; }

  /// The part's content written whole into `stream`.
  static HRESULT CopyStream(IPartBase* part, IPrintWriteStream* stream) {
    ComRef<IPrintReadStream> in;
    HRESULT hr = part->GetStream(in.Out());
    if (FAILED(hr) || !in) return FAILED(hr) ? hr : E_FAIL;
    char buffer[65536];
    for (;;) {
      ULONG got = 0, written = 0;
      BOOL end = FALSE;
      hr = in->ReadBytes(buffer, sizeof buffer, &got, &end);
      if (FAILED(hr) || got == 0) return hr;
      hr = stream->WriteBytes(buffer, got, &written);
      if (FAILED(hr)) return hr;
      if (written != got) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
      if (end) return S_OK;
    }
  }

 private:
  HRESULT Hand(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = m_uri.Copy();
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  CComBSTR m_uri;
  IPartBase* m_source;
  const IID* m_kind = &IID_IPartBase;
};

/// The copying stage: made with new, released by its owner.
class CopyingStage final : public XpsFilterBase {
 public:
  explicit CopyingStage(std::vector<TicketEdit> edits) : m_edits(std::move(edits)) {}
  /// What failed first, for the message ("the page /Documents/1/Pages/1.fpage").
  std::string const& Failed() const { return m_failed; }

 protected:
  HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* sequence) override {
    if (!sequence) return E_POINTER;
    PrintTicketEditor editor(m_writer, sequence, m_printTicketManager);
    HRESULT hr = Edit(editor, kPTJobScope, "the job");
    if (SUCCEEDED(hr)) hr = XpsFilterBase::OnFixedDocumentSequence(sequence);
    if (FAILED(hr)) return FailedTicket(hr, sequence);
    return CheckTicket(kPTJobScope, sequence);
  }
  HRESULT OnFixedDocument(IFixedDocument* document) override {
    if (!document) return E_POINTER;
    PrintTicketEditor editor(m_writer, document, m_documentCount, m_printTicketManager);
    HRESULT hr = Edit(editor, kPTDocumentScope, "a document");
    if (SUCCEEDED(hr)) hr = XpsFilterBase::OnFixedDocument(document);
    if (FAILED(hr)) return FailedTicket(hr, document);
    return CheckTicket(kPTDocumentScope, document);
  }
  HRESULT OnFixedPage(IFixedPage* page) override {
    if (!page) return E_POINTER;
    ComRef<IFixedPage> copy;
    HRESULT hr = CopyPage(page, copy);
    if (FAILED(hr)) return Fail(hr, "a page");
    PrintTicketEditor editor(m_writer, copy.Get(), m_pageCount, m_printTicketManager);
    hr = Edit(editor, kPTPageScope, "a page");
    // Only a page with a ticket of its own has one to check; the others take their document's.
    ComRef<IPartPrintTicket> own;
    if (SUCCEEDED(hr) && copy->GetPrintTicket(own.Out()) == S_OK && own) {
      hr = m_printTicketManager.InitializeWithPrintTicket(copy.Get());
      if (FAILED(hr)) return FailedTicket(hr, copy.Get());
      hr = CheckTicket(kPTPageScope, copy.Get());
    }
    return FAILED(hr) ? hr : XpsFilterBase::OnFixedPage(copy.Get());
  }

 private:
  // The part's print ticket, as the manager took it, must be one: a relationship that names
  // another part fails the copy, naming the part.
  template <class Part>
  HRESULT CheckTicket(EPrintTicketScope scope, Part* part) {
    XpsFilterPrintTicket* reader = nullptr;
    const HRESULT hr = m_printTicketManager.GetTicket(scope, &reader);
    if (SUCCEEDED(hr) && reader) return S_OK;
    return FailedTicket(FAILED(hr) ? hr : E_FAIL, part);
  }

  // A failure of the part's print ticket (one that does not load, or is no ticket), naming the part.
  template <class Part>
  HRESULT FailedTicket(HRESULT hr, Part* part) {
    if (!m_failed.empty()) return hr;
    CComBSTR uri;
    part->GetUri(&uri);
    m_failedTicket = "the print ticket of the part '" + ShownText(tlm::platform::Utf16ToUtf8(std::u16string(uri.View()))) + "'";
    return Fail(hr, m_failedTicket.c_str());
  }

  HRESULT Fail(HRESULT hr, const char* what) {
    if (m_failed.empty()) m_failed = what;
    return hr;
  }

  // The page made anew under its name: its markup, its ticket, and its resources.
  HRESULT CopyPage(IFixedPage* source, ComRef<IFixedPage>& copy) {
    CComBSTR uri;
    HRESULT hr = source->GetUri(&uri);
    if (FAILED(hr)) return hr;
    ComRef<IPrintWriteStream> stream;
    hr = m_writer->GetNewEmptyPart(uri, IID_IFixedPage, reinterpret_cast<void**>(copy.Out()), stream.Out());
    if (FAILED(hr) || !copy || !stream) return FAILED(hr) ? hr : E_FAIL;
    hr = ResourceCopy::CopyStream(source, stream.Get());
    stream->Close();
    if (FAILED(hr)) return hr;
    ComRef<IPartPrintTicket> ticket;
    if (source->GetPrintTicket(ticket.Out()) == S_OK && ticket) {
      hr = copy->SetPrintTicket(ticket.Get());
      if (FAILED(hr)) return hr;
    }
    // The copy requires what its source required; each resource is then written once for the
    // whole job and the copy linked to the written part.
    hr = CResourceCopier().CopyPageResources(source, copy.Get());
    if (FAILED(hr)) return hr;
    ComRef<IXpsPartIterator> parts;
    hr = source->GetXpsPartIterator(parts.Out());
    if (FAILED(hr) || !parts) return FAILED(hr) ? hr : E_FAIL;
    for (parts->Reset(); !parts->IsDone(); parts->Next()) {
      CComBSTR name;
      ComRef<IUnknown> part;
      ComRef<IPartBase> base;
      hr = parts->Current(&name, part.Out());
      if (FAILED(hr)) return hr;
      hr = part->QueryInterface(IID_IPartBase, reinterpret_cast<void**>(base.Out()));
      if (FAILED(hr)) return hr;
      ResourceCopy resource(name, base.Get());
      hr = m_resourceCache.WriteResource(m_writer, copy.Get(), &resource);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // The scope's edits made on the part's ticket and committed (none: the ticket stays).
  HRESULT Edit(PrintTicketEditor& editor, EPrintTicketScope scope, const char* what) {
    bool any = false;
    for (auto const& edit : m_edits) any |= edit.scope == scope;
    if (!any) return S_OK;
    PrintTicketXmlDocument* ticket = nullptr;
    HRESULT hr = editor.DoesPartHaveExistingPrintTicket() ? editor.TryToGetPointerToPrintTicketXmlDocument(&ticket)
                                                           : editor.GetPointerToNewEmptyPrintTicketXmlDocument(&ticket);
    // The part's ticket part was rewritten for an earlier part: they share the rewritten one.
    if (hr == S_FALSE) {
      hr = editor.TryToSynchAndCommitThisPrintTicketWithMatchFromMap();
      return scope == kPTJobScope && hr == E_INVALIDARG ? S_OK : (FAILED(hr) ? Fail(hr, what) : hr);
    }
    if (FAILED(hr) || !ticket) return Fail(FAILED(hr) ? hr : E_FAIL, what);
    for (auto const& edit : m_edits) {
      if (edit.scope != scope) continue;
      hr = SelectOption(*ticket, edit);
      if (FAILED(hr)) return Fail(hr, what);
    }
    hr = editor.CommitChanges();
    return FAILED(hr) ? Fail(hr, what) : hr;
  }

  std::vector<TicketEdit> m_edits;
  std::string m_failed;
  std::string m_failedTicket;
};

struct StageRef {
  CopyingStage* stage;
  ~StageRef() { stage->Release(); }
};

int Copy(const Args& args) {
  Options options(args, 0, {}, kUsage);
  if (options.positional.size() < 2 || options.positional[0].empty() || options.positional[1].empty())
    throw SpoolerUsage{kUsage};
  const std::string in = options.positional[0];
  const std::string out = options.positional[1];
  std::vector<TicketEdit> edits;
  for (std::size_t i = 2; i < options.positional.size(); ++i) edits.push_back(ParseEdit(options.positional[i]));

  const std::filesystem::path path = CommandLinePath(in);
  if (!std::filesystem::is_regular_file(path)) throw SpoolerFailure{"cannot read '" + ShownText(in) + "': not a file", 0};
  tlm::platform::xps::XpsPackage package, passedOn;
  DWORD error = tlm::platform::xps::ReadXpsPackage(U16(path.string()), package);
  if (error) throw SpoolerFailure{"cannot read the package '" + ShownText(in) + "'", error};

  TicketApartment apartment;
  ProcessUserToken user;
  if (!user.Get()) FailWithLastError("cannot take this process's user token");
  tlm::platform::xps::XpsPipelineProperties properties;
  properties.printerName = kPipelinePrinter;
  properties.perUserPrintTicket = kDefaultTicket;
  properties.userSecurityToken = user.Get();
  StageRef stage{new CopyingStage(std::move(edits))};
  const HRESULT hr = tlm::platform::xps::RunXpsFilter(stage.stage, package, properties, passedOn);
  if (FAILED(hr)) {
    const std::string where = stage.stage->Failed().empty() ? "" : " at " + stage.stage->Failed();
    throw SpoolerFailure{"the copying stage failed on '" + ShownText(in) + "'" + where + " (" + HexResult(hr) + ")", 0};
  }
  std::string bytes;
  error = tlm::platform::xps::WriteXpsPackage(passedOn, bytes);
  if (error) throw SpoolerFailure{"cannot write the package", error};
  try {
    WriteFileWhole(CommandLinePath(out), std::vector<BYTE>(bytes.begin(), bytes.end()));
  } catch (FileError const& failure) {
    throw SpoolerFailure{std::string("cannot write ") + failure.what(), 0};
  }
  return 0;
}

}  // namespace

int RunXpsCopy(const Args& args, std::ostream&, std::ostream& err) {
  return RunSpoolerCommand("xps copy", err, [&]() -> int { return Copy(args); });
}

}  // namespace tlm::host
