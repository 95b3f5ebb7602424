// PageStream: the page stream the base driver writes into a printed document's spool file: the
// job's opening, the watermark macros' definitions once, each page with its content and the
// macros' invocations, and the end.
#include "PageStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "DocumentLanguages.h"
#include "JobDataEscapes.h"
#include "JobSettings.h"
#include "JobTicket.h"
#include "PostScriptPageStream.h"
#include "PclXlPageStream.h"
#include "tlmwin/gdi.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

constexpr std::size_t kMacroHeader = 32;
// Watermark flags the page reads: drawn under the page's content, and on the first page alone.
constexpr DWORD kBackgroundFlag = 0x10;
constexpr DWORD kFirstPageOnlyFlag = 0x20;
// Where the page's own content goes, in device units from the top left, and its size in points.
constexpr int kContentX = 300, kContentY = 300, kContentPoints = 12;
// The longest language name read from the driver data.
constexpr DWORD kMaxLanguageBytes = 64;
constexpr char kEscape = '\x1b';
// The most bytes of a PostScript page held back until the next page begins or the document
// ends; a larger page goes at once and is not asked for as the last.
constexpr std::size_t kMaxHeldPageBytes = 1024 * 1024;
// The job-data item by which the plug-in asks the rendering side to send nothing of the job.
constexpr std::int32_t kDiscardItem = 5;
constexpr DWORD kDiscardMark = 1;

DWORD Word(std::vector<BYTE> const& bytes, std::size_t at) {
  DWORD value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The printer's driver data "xPDL", lower case; empty when it has none.
std::string DriverDataLanguage(HANDLE printer) {
  BYTE data[kMaxLanguageBytes] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(printer, u"PrinterDriverData", u"xPDL", &type, data, sizeof data - 2, &needed) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  std::string text;
  for (DWORD i = 0; i + 1 < needed; i += 2) {
    char16_t const unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit < 0x80 ? static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit + 32 : unit) : '?');
  }
  return text;
}

// The PCL XL protocol class of the printer's product data: the highest it takes
// ("XPCL6LangLevelHigh", "3.0"), 2.0 when it names none or something else.
PclXlClass ProtocolClassOf(HANDLE printer) {
  BYTE data[32] = {};
  DWORD type = 0, needed = 0;
  PclXlClass protocol;
  if (GetPrinterDataExW(printer, u"PrinterDriverData", u"XPCL6LangLevelHigh", &type, data, sizeof data - 2, &needed) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return protocol;
  std::string text;
  for (DWORD i = 0; i + 1 < needed && data[i + 1] == 0 && data[i] != 0; i += 2) text.push_back(static_cast<char>(data[i]));
  if (text.size() != 3 || text[1] != '.' || text[0] < '1' || text[0] > '9' || text[2] < '0' || text[2] > '9')
    return protocol;
  return PclXlClass{text[0] - '0', text[2] - '0'};
}

// Points of `units` device units at `dpi`, rounded.
long Points(int units, int dpi) { return dpi > 0 ? (static_cast<long>(units) * 72 + dpi / 2) / dpi : 0; }

}  // namespace

std::optional<PageStreamMacro> PageStreamMacro::Parse(std::vector<BYTE> const& block) {
  if (block.size() < kMacroHeader || Word(block, 0) != block.size()) return std::nullopt;
  PageStreamMacro macro;
  macro.flags = Word(block, 4);
  std::string* const parts[] = {&macro.invocation, &macro.removal, &macro.definition};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t const offset = Word(block, 8 + 8 * i), length = Word(block, 12 + 8 * i);
    if (length == 0) continue;
    if (offset < kMacroHeader || offset > block.size() || length > block.size() - offset) return std::nullopt;
    parts[i]->assign(reinterpret_cast<char const*>(block.data()) + offset, length);
  }
  return macro;
}

PageLanguage PageStream::LanguageOf(HANDLE printer, BaseDriverKind const& kind) {
  std::string const language = DriverDataLanguage(printer);
  if (language == "postscript") return PageLanguage::kPostScript;
  if (language == "hpgl2") return PageLanguage::kPcl;
  if (language == "pclxl") return PageLanguage::kPclXl;
  if (!language.empty()) return PageLanguage::kNone;
  return &kind == &BaseDriverKind::PostScript() ? PageLanguage::kPostScript : PageLanguage::kPcl;
}

bool PageStream::Writes(INT event) {
  return event == DOCUMENTEVENT_STARTDOCPOST || event == DOCUMENTEVENT_RESETDCPOST || event == DOCUMENTEVENT_ENDPAGE ||
         event == DOCUMENTEVENT_ENDDOC;
}

void PageStream::BeforeEvent(INT event) {
  if (event == DOCUMENTEVENT_RESETDCPOST) macrosBefore_ = tlm::platform::RecordedMacros(dc_);
}

bool PageStream::AfterEvent(INT event) {
  // Only a printer device context with a document open has a stream: not the XPS path's
  // pseudo-context, nor a context made only to measure or render.
  std::optional<tlm::platform::PrinterDcDocument> const document = tlm::platform::PrinterDcDocumentOf(dc_);
  if (!document) return true;
  // The plug-in marks the job as it answers an event (its start, as a rule): from then on no
  // byte goes out, and its end takes the job out of the queue.
  if (DiscardMarked(dc_)) {
    if (event == DOCUMENTEVENT_ENDDOC) CancelDiscardedJob(document->job);
    return true;
  }
  if (language_ == PageLanguage::kNone) return true;
  switch (event) {
    case DOCUMENTEVENT_STARTDOCPOST: return Opening();
    // What a reset defines comes after the pages before it, as they were ended.
    case DOCUMENTEVENT_RESETDCPOST: return (!HoldsPagesBack() || WriteHeldPage(false)) && DefinitionsSentSince(macrosBefore_);
    case DOCUMENTEVENT_ENDPAGE: return Page();
    case DOCUMENTEVENT_ENDDOC: return Closing();
    default: return true;
  }
}

bool PageStream::DiscardMarked(HDC dc) {
  ByteBuffer mark;
  if (!EscapeGetJobData(dc, kDiscardItem, mark, sizeof(DWORD)) || mark.size() != sizeof(DWORD)) return false;
  DWORD value = 0;
  for (std::size_t i = 0; i < sizeof value; ++i) value |= DWORD{mark[i]} << (8 * i);
  return value == kDiscardMark;
}

void PageStream::CancelDiscardedJob(DWORD job) const {
  // Pages held back belong to the job: they go with it, never to the printer.
  DocumentLanguages::OfModule().TakeHeldPage(dc_);
  SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_CANCEL);
}

std::vector<PageStreamMacro> PageStream::Macros() const {
  std::vector<PageStreamMacro> macros;
  for (std::vector<BYTE> const& block : tlm::platform::RecordedMacros(dc_)) {
    std::optional<PageStreamMacro> macro = PageStreamMacro::Parse(block);
    if (!macro) continue;
    auto const same = std::find_if(macros.begin(), macros.end(), [&](PageStreamMacro const& earlier) {
      return earlier.invocation == macro->invocation;
    });
    if (same != macros.end())
      *same = std::move(*macro);
    else
      macros.push_back(std::move(*macro));
  }
  return macros;
}

bool PageStream::DefinitionsSentSince(std::vector<std::vector<BYTE>> const& before) {
  // A macro sent again moves to the end of the context's list: from the first place where the
  // lists part, every macro is defined again, so the printer ends with the newest of each.
  std::vector<std::vector<BYTE>> const blocks = tlm::platform::RecordedMacros(dc_);
  std::size_t from = 0;
  while (from < blocks.size() && from < before.size() && blocks[from] == before[from]) ++from;
  std::string stream;
  for (std::size_t i = from; i < blocks.size(); ++i)
    if (std::optional<PageStreamMacro> macro = PageStreamMacro::Parse(blocks[i])) stream += macro->definition;
  return Write(stream);
}

JobSettings const& PageStream::Settings() const {
  if (!settings_) settings_ = JobSettings::OfDc(kind_, dc_);
  return *settings_;
}

std::string PageStream::PostScriptSetup() const {
  // The media's own size: the device context turns its page for landscape, the page matrix
  // turns the drawing instead.
  int const dpiX = GetDeviceCaps(dc_, LOGPIXELSX), dpiY = GetDeviceCaps(dc_, LOGPIXELSY);
  long const width = Points(GetDeviceCaps(dc_, PHYSICALWIDTH), dpiX), height = Points(GetDeviceCaps(dc_, PHYSICALHEIGHT), dpiY);
  return Settings().landscape ? PostScriptPageStream::Setup(Settings(), height, width)
                              : PostScriptPageStream::Setup(Settings(), width, height);
}

std::vector<JobTicket::SpecialPages> const& PageStream::SpecialPageRanges() const {
  if (!specialPages_) specialPages_ = DocumentLanguages::OfModule().SpecialPagesOf(dc_);
  return *specialPages_;
}

bool PageStream::HoldsPagesBack() const {
  if (language_ != PageLanguage::kPostScript) return false;
  std::vector<JobTicket::SpecialPages> const& ranges = SpecialPageRanges();
  return std::any_of(ranges.begin(), ranges.end(), [](JobTicket::SpecialPages const& r) { return r.lastPage; });
}

std::string PageStream::PostScriptSpecialPages(DWORD page, bool lastPage) const {
  std::vector<JobTicket::SpecialPages> const& ranges = SpecialPageRanges();
  if (ranges.empty()) return {};
  // The document's last page asks for what names it (the back cover); any other page for the
  // first range that holds it. A page asks only where that changes.
  auto rangeOf = [&](DWORD of, bool last) {
    auto const named = std::find_if(ranges.begin(), ranges.end(), [](JobTicket::SpecialPages const& r) { return r.lastPage; });
    if (last && named != ranges.end()) return named;
    return std::find_if(ranges.begin(), ranges.end(), [&](JobTicket::SpecialPages const& r) {
      return !r.lastPage && of >= r.first && of <= r.last;
    });
  };
  auto const now = rangeOf(page, lastPage), before = page > 1 ? rangeOf(page - 1, false) : ranges.end();
  if (now == before) return {};
  // Back to the job's own settings first, so one range's request does not outlast it.
  std::string request = before != ranges.end() ? PostScriptSetup() : std::string{};
  if (now != ranges.end()) request += PostScriptPageStream::SpecialPagesRequest(*now);
  return request;
}

std::string PageStream::PostScriptPageMatrix() const {
  // Device units, y downwards from the top left: the page the watermark macros are made for.
  int const dpiX = GetDeviceCaps(dc_, LOGPIXELSX), dpiY = GetDeviceCaps(dc_, LOGPIXELSY);
  return PostScriptPageStream::PageMatrix(Settings(), dpiX, dpiY, Points(GetDeviceCaps(dc_, PHYSICALHEIGHT), dpiY));
}

bool PageStream::Opening() {
  std::string stream;
  if (language_ == PageLanguage::kPostScript) {
    // The ticket and the special pages come from one model of the job; the pages ask for what
    // their special pages need, kept with the document for them (a document starts with no
    // page held back).
    JobTicket::PostScriptStart start = JobTicket::PostScriptStartOfDc(printer_, dc_);
    stream = PostScriptPageStream::Prolog(start.ticket) + "%%BeginSetup\n" + PostScriptSetup();
    DocumentLanguages::OfModule().KeepSpecialPages(dc_, std::move(start.specialPages));
    specialPages_.reset();
  } else if (language_ == PageLanguage::kPclXl) {
    stream = PclXlPageStream::Opening(Settings(), GetDeviceCaps(dc_, LOGPIXELSY), ProtocolClassOf(printer_),
                                      JobTicket::OfDc(printer_, dc_, JobTicket::Form::kPjl));
  } else {
    stream = std::string{kEscape} + "E" + kEscape + "&u" + std::to_string(GetDeviceCaps(dc_, LOGPIXELSY)) + "D";
  }
  for (PageStreamMacro const& macro : Macros()) stream += macro.definition;
  if (language_ == PageLanguage::kPostScript) stream += "\n%%EndSetup\n";
  return Write(stream);
}

std::string PageStream::PageContent(DWORD page) const {
  std::string const text = "Page " + std::to_string(page);
  long const size = static_cast<long>(kContentPoints) * GetDeviceCaps(dc_, LOGPIXELSY) / 72;
  if (language_ == PageLanguage::kPclXl)
    return PclXlPageStream::PageContent(Settings(), page, kContentX, kContentY, static_cast<int>(size));
  if (language_ == PageLanguage::kPcl)
    return std::string{kEscape} + "*p" + std::to_string(kContentX) + "x" + std::to_string(kContentY) + "Y" + text;
  return PostScriptPageStream::PageContent(page, kContentX, kContentY, size);
}

bool PageStream::Page() {
  std::optional<tlm::platform::PrinterDcDocument> const document = tlm::platform::PrinterDcDocumentOf(dc_);
  if (!document) return true;
  DWORD const page = std::max<DWORD>(document->pagesBegun, 1);
  std::vector<PageStreamMacro> const macros = Macros();
  auto invocations = [&](bool background) {
    std::string parts;
    for (PageStreamMacro const& macro : macros) {
      if (((macro.flags & kBackgroundFlag) != 0) != background) continue;
      if ((macro.flags & kFirstPageOnlyFlag) && page != 1) continue;
      parts += language_ == PageLanguage::kPostScript ? "gsave\n" + macro.invocation + "\ngrestore\n" : macro.invocation;
    }
    return parts;
  };
  std::string stream;
  if (language_ == PageLanguage::kPostScript) {
    std::string const body =
        "save\n" + PostScriptPageMatrix() + invocations(true) + PageContent(page) + invocations(false) + "restore\nshowpage\n";
    std::string const request = PostScriptSpecialPages(page, false);
    if (!HoldsPagesBack()) return Write(PostScriptPageHeader(page) + request + body);
    // The page before is not the last: it goes now, and this one waits for the next page or the
    // document's end. A page too large to hold goes at once and is not asked for as the last.
    if (!WriteHeldPage(false)) return false;
    if (request.size() + body.size() <= kMaxHeldPageBytes &&
        DocumentLanguages::OfModule().HoldPage(dc_, DocumentLanguages::HeldPage{page, request, body}))
      return true;
    return Write(PostScriptPageHeader(page) + request + body);
  } else if (language_ == PageLanguage::kPclXl) {
    JobSettings const& settings = Settings();
    stream = PclXlPageStream::PageBegin(settings, page) + invocations(true) + PageContent(page) + invocations(false) +
             PclXlPageStream::PageEnd(settings);
  } else {
    stream = invocations(true) + PageContent(page) + invocations(false) + "\x0c";
  }
  return Write(stream);
}

std::string PageStream::PostScriptPageHeader(DWORD page) {
  return "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
}

bool PageStream::WriteHeldPage(bool lastPage) {
  std::optional<DocumentLanguages::HeldPage> const held = DocumentLanguages::OfModule().TakeHeldPage(dc_);
  if (!held) return true;
  std::string const request = lastPage ? PostScriptSpecialPages(held->page, true) : held->request;
  return Write(PostScriptPageHeader(held->page) + request + held->body);
}

bool PageStream::Closing() {
  // The page held back is the document's last.
  if (HoldsPagesBack() && !WriteHeldPage(true)) return false;
  std::string stream;
  for (PageStreamMacro const& macro : Macros()) stream += macro.removal;
  if (language_ == PageLanguage::kPostScript)
    stream += "%%EOF\n";
  else if (language_ == PageLanguage::kPclXl)
    stream += PclXlPageStream::Closing();
  else
    stream += std::string{kEscape} + "E";
  return Write(stream);
}

bool PageStream::Write(std::string_view bytes) {
  DWORD written = 0;
  return bytes.empty() || (WritePrinter(printer_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                        &written) &&
                           written == bytes.size());
}
