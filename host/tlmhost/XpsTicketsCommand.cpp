// tlmhost xps tickets: an ".xps" package run through the pipeline with a reading stage that asks
// the print-ticket manager, per job, document and page, what the filter's reader answers (duplex,
// orientation, media size, scaling, pages per side, binding, output size) and where it came from.
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "PrintTicketManager.h"
#include "ProcessUserToken.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TicketCommand.h"
#include "TicketFile.h"
#include "UserFile.h"
#include "tlmwin/unicode.h"
#include "tlmwin/xpspipeline.h"

namespace tlm::host {
namespace {

// Lists what the print-ticket reader answers for each level of an XPS package, one tab-separated
// line a question. Tickets checks the arguments, the printer and the file, loads the package and
// hands a ReadingStage to RunXpsFilter. The stage keeps the pipeline's pointers in
// InitializeFilter, which has to run before StartOperation uses them; StartOperation sets up the
// ticket manager once, then passes the parts one by one to Handle. Handle loads a part's ticket
// into the manager, has Report add the lines and sends the part on. The lines gather in the stage
// and go out only after a successful run.
constexpr char kUsage[] = "xps tickets PRINTER FILE.xps";

// The user's default ticket: no print-ticket provider answers yet, so every level starts empty
// and the reader's defaults show.
constexpr char kDefaultTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\"/>";

// Names a scope for the last column of the listing; whatever is not page, document or job counts
// as the default ticket.
const char* ScopeName(XpsFilterPrintTicketBase::EFilterPtScope scope) {
  switch (scope) {
    case XpsFilterPrintTicketBase::kPageScope:
      return "page";
    case XpsFilterPrintTicketBase::kDocumentScope:
      return "document";
    case XpsFilterPrintTicketBase::kJobScope:
      return "job";
    default:
      return "default";
  }
}

// A thread-owned reference released at the end of its scope.
template <class T>
struct Ref {
  // A plain pointer, so that &ref.p can be the out-parameter of a COM call. Such a call overwrites
  // it without a Release, so a Ref takes one reference in its life; a copied Ref would release it
  // twice.
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
};

/// The pipeline stage that reads every level's tickets and passes the parts on unchanged.
class ReadingStage final : public IPrintPipelineFilter {
 public:
  // The stage is a local of Tickets, so its life does not hang on references: the counts are
  // constant and Release deletes nothing.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl*) override {
    if (!communicator || !bag) return E_POINTER;
    // Both pointers are kept without AddRef, so they must stay valid until StartOperation has
    // returned.
    communicator_ = communicator;
    bag_ = bag;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override { return S_OK; }

  HRESULT STDMETHODCALLTYPE StartOperation() override {
    Ref<IXpsDocumentProvider> reader;
    Ref<IXpsDocumentConsumer> writer;
    HRESULT hr = communicator_->RequestReader(reinterpret_cast<void**>(&reader.p));
    if (SUCCEEDED(hr)) hr = communicator_->RequestWriter(reinterpret_cast<void**>(&writer.p));
    if (SUCCEEDED(hr)) hr = StartManager();
    // Each round's Ref gives its part back before the next is fetched. Success without a part is
    // the normal end and leaves hr a success; a failure to fetch, read or send ends the loop too
    // and becomes the result.
    while (SUCCEEDED(hr)) {
      Ref<IUnknown> part;
      hr = reader.p->GetXpsPart(&part.p);
      if (FAILED(hr) || !part.p) break;
      hr = Handle(part.p, writer.p);
    }
    // Runs after a failure as well, once there is a writer, so that the receiving side learns that
    // no more parts come.
    if (writer.p) writer.p->CloseSender();
    return hr;
  }

  std::string Lines() const { return lines_.str(); }
  /// The part whose print ticket could not be read; empty when none failed.
  std::string const& FailedPart() const { return failedPart_; }

 private:
  HRESULT StartManager() {
    VARIANT ticket, name, token;
    // All three are initialised before the first GetProperty, since the VariantClear calls at the
    // end run for each of them whichever step failed.
    VariantInit(&ticket);
    VariantInit(&name);
    VariantInit(&token);
    HRESULT hr = bag_->GetProperty(u"PerUserPrintTicket", &ticket);
    if (SUCCEEDED(hr)) hr = bag_->GetProperty(u"PrinterName", &name);
    if (SUCCEEDED(hr)) hr = bag_->GetProperty(u"UserSecurityToken", &token);
    // The union members read below are right only for these types. The token is left out of the
    // check: any type but VT_I8 becomes a null user handle.
    if (SUCCEEDED(hr) && (ticket.vt != VT_UNKNOWN || !ticket.punkVal || name.vt != VT_BSTR)) hr = E_INVALIDARG;
    Ref<IPrintReadStreamFactory> factory;
    Ref<IPrintReadStream> stream;
    if (SUCCEEDED(hr))
      hr = ticket.punkVal->QueryInterface(IID_IPrintReadStreamFactory, reinterpret_cast<void**>(&factory.p));
    if (SUCCEEDED(hr)) hr = factory.p->GetStream(&stream.p);
    if (SUCCEEDED(hr)) {
      HANDLE user = token.vt == VT_I8 ? reinterpret_cast<HANDLE>(static_cast<intptr_t>(token.llVal)) : nullptr;
      // Has to come before the VariantClear calls, which free the name's BSTR.
      hr = manager_.Initialise(stream.p, name.bstrVal, user);
    }
    VariantClear(&ticket);
    VariantClear(&name);
    VariantClear(&token);
    return hr;
  }

  // Finds the kind of part by asking for each interface in turn. The ticket is loaded before
  // Report queries its level, and the part is sent on only when both steps succeeded.
  HRESULT Handle(IUnknown* part, IXpsDocumentConsumer* writer) {
    Ref<IFixedDocumentSequence> sequence;
    Ref<IFixedDocument> document;
    Ref<IFixedPage> page;
    if (SUCCEEDED(part->QueryInterface(IID_IFixedDocumentSequence, reinterpret_cast<void**>(&sequence.p)))) {
      HRESULT hr = manager_.InitializeWithPrintTicket(sequence.p);
      if (FAILED(hr)) failedPart_ = NameOf(sequence.p);
      if (SUCCEEDED(hr)) hr = Report(kPTJobScope, "job", sequence.p);
      return SUCCEEDED(hr) ? writer->SendFixedDocumentSequence(sequence.p) : hr;
    }
    if (SUCCEEDED(part->QueryInterface(IID_IFixedDocument, reinterpret_cast<void**>(&document.p)))) {
      HRESULT hr = manager_.InitializeWithPrintTicket(document.p);
      if (FAILED(hr)) failedPart_ = NameOf(document.p);
      if (SUCCEEDED(hr)) hr = Report(kPTDocumentScope, "document", document.p);
      return SUCCEEDED(hr) ? writer->SendFixedDocument(document.p) : hr;
    }
    if (SUCCEEDED(part->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page.p)))) {
      HRESULT hr = manager_.InitializeWithPrintTicket(page.p);
      if (FAILED(hr)) failedPart_ = NameOf(page.p);
      if (SUCCEEDED(hr)) hr = Report(kPTPageScope, "page", page.p);
      return SUCCEEDED(hr) ? writer->SendFixedPage(page.p) : hr;
    }
    return writer->SendXpsUnknown(part);
  }

  // The part's name as the listing shows it.
  template <class Part>
  static std::string NameOf(Part* part) {
    BSTR uri = nullptr;
    // The BSTR belongs to the caller. It stays null when the call gives none, which shows as an
    // empty name; SysFreeString accepts null.
    part->GetUri(&uri);
    const std::string name = ShownText(tlm::platform::Utf16ToUtf8(uri ? std::u16string(uri, SysStringLen(uri)) : u""));
    SysFreeString(uri);
    return name;
  }

  // Puts seven questions to the reader of one level. A missing reader stops the run even when
  // GetTicket reported success, as E_FAIL then replaces that code.
  template <class Part>
  HRESULT Report(EPrintTicketScope scope, const char* level, Part* part) {
    const std::string name = NameOf(part);
    XpsFilterPrintTicket* reader = nullptr;
    HRESULT hr = manager_.GetTicket(scope, &reader);
    if (FAILED(hr) || !reader) {
      failedPart_ = name;
      return FAILED(hr) ? hr : E_FAIL;
    }
    // Has to be called straight after its question, because the answering scope is read from the
    // reader at that moment. A duplex answer of 1 found in the page's ticket ends in "duplex",
    // "TwoSidedLongEdge", "page"; one not found ends in "none".
    auto line = [&](const char* question, std::string const& answer, bool found, bool fromTicket) {
      lines_ << level << '\t' << name << '\t' << question << '\t' << answer << '\t'
             << (!found ? "none" : fromTicket ? ScopeName(reader->GetLastAnsweringScope()) : "driver settings")
             << '\n';
    };
    bool found = false;
    HRESULT status = S_OK;
    static const char* const kDuplex[] = {"OneSided", "TwoSidedLongEdge", "TwoSidedShortEdge"};
    static const char* const kOrientation[] = {"Landscape", "Portrait", "ReverseLandscape", "ReversePortrait"};
    const int duplex = reader->GetDuplex(&found, &status);
    line("duplex", kDuplex[duplex], found, true);
    const int orientation = reader->GetOrientation(&found, &status);
    line("orientation", kOrientation[orientation], found, true);
    const auto size = reader->GetPageMediaSize(&found, &status);
    line("media size", std::to_string(size.width) + "x" + std::to_string(size.height), found, true);
    const auto scaling = reader->GetPageScaling(&found, &status);
    line("scaling", std::to_string(scaling.scaleWidth) + "x" + std::to_string(scaling.scaleHeight) + " kind " +
                        std::to_string(scaling.scalingKind) + " anchor " + std::to_string(scaling.anchor),
         found, false);
    line("pages per side", std::to_string(reader->GetNUp(&found, &status).pagesPerSheet), found, false);
    const auto binding = reader->GetBookletBinding(&found, &status);
    line("binding", std::to_string(binding.bindingKind) + " edge " + std::to_string(binding.bindingEdge), found, false);
    const auto output = reader->GetOutputPaperSize(&found, &status);
    line("output size", std::to_string(output.width) + "x" + std::to_string(output.height), found, false);
    return S_OK;
  }

  IInterFilterCommunicator* communicator_ = nullptr;
  IPrintPipelinePropertyBag* bag_ = nullptr;
  PrintTicketManager manager_;
  std::ostringstream lines_;
  std::string failedPart_;
};

int Tickets(const Args& args, std::ostream& out) {
  Options options(args, 0, {}, kUsage);
  if (options.positional.size() != 2 || options.positional[0].empty()) throw SpoolerUsage{kUsage};
  const std::string printer = options.positional[0];
  { PrinterHandle handle(U16(printer), PRINTER_ACCESS_USE); }
  const std::string file = options.positional[1];
  const std::filesystem::path path = CommandLinePath(file);
  if (!std::filesystem::is_regular_file(path)) throw SpoolerFailure{"cannot read '" + ShownText(file) + "': not a file", 0};
  tlm::platform::xps::XpsPackage package, passedOn;
  const DWORD error = tlm::platform::xps::ReadXpsPackage(U16(path.string()), package);
  if (error) throw SpoolerFailure{"cannot read the package '" + ShownText(file) + "'", error};
  // Declared before the stage, so that the stage and its manager are destroyed first, while the
  // apartment and the token still exist.
  TicketApartment apartment;
  ProcessUserToken user;
  if (!user.Get()) FailWithLastError("cannot take this process's user token");
  tlm::platform::xps::XpsPipelineProperties properties;
  properties.printerName = U16(printer);
  properties.perUserPrintTicket = kDefaultTicket;
  properties.userSecurityToken = user.Get();
  ReadingStage stage;
  const HRESULT hr = tlm::platform::xps::RunXpsFilter(&stage, package, properties, passedOn);
  // Handle and Report set the name when a ticket fails. A failure elsewhere, as in StartManager,
  // leaves it empty and gets the general message below.
  if (FAILED(hr) && !stage.FailedPart().empty())
    throw SpoolerFailure{"cannot read the print ticket of the part '" + stage.FailedPart() + "' of '" + ShownText(file) +
                             "' (" + HexResult(hr) + ")",
                         0};
  if (FAILED(hr))
    throw SpoolerFailure{"the reading stage failed on '" + ShownText(file) + "' (" + HexResult(hr) + ")", 0};
  out << stage.Lines();
  return 0;
}

}  // namespace

int RunXpsTickets(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("xps tickets", err, [&]() -> int { return Tickets(args, out); });
}

}  // namespace tlm::host
