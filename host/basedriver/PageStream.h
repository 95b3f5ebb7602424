// PageStream: the base driver's rendering side of a printed document: the page stream it writes
// into the job's spool file around the plug-in's document events, in the printer's language.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BaseDriverKind.h"
#include "JobSettings.h"
#include "JobTicket.h"
#include "tlmwin/types.h"

/// The three parts of one watermark macro the plug-in sent on the device context, and its
/// watermark flags.
struct PageStreamMacro {
  DWORD flags = 0;
  std::string invocation, removal, definition;

  /// The parts of a macro block (the header with the parts' offsets, then their bytes); none
  /// when a part lies outside the block or the block's size is not its own.
  static std::optional<PageStreamMacro> Parse(std::vector<BYTE> const& block);
};

/// What the stream is written in: PostScript, PCL with HP-GL/2 watermarks, or PCL XL.
enum class PageLanguage { kNone, kPostScript, kPcl, kPclXl };

/// The stream of one device context's document. The plug-in answers each event first; then:
///   STARTDOCPOST  the job's opening (PostScript: the prolog and the job's settings as page
///                 device requests; PCL: reset and units; PCL XL: the PJL job with its settings
///                 and the session) and the definition of every macro the plug-in sent for the job;
///   RESETDCPOST   the definition of each macro the plug-in sent while the context was reset
///                 (between two pages: the printer has it before the next page), and of each
///                 later one in the context's list;
///   ENDPAGE       the page (PCL XL: begun with its media, tray, orientation and sides, ended
///                 with its copies; PostScript: begun with the request of the special pages it
///                 starts, the job's front cover or a page exception, or of the job's own
///                 settings again after them): its content (the page's number) and the invocation of each macro,
///                 before the content for a background watermark, after it otherwise, on the
///                 first page only when the macro says so. A PostScript job with a back cover
///                 holds each page back (kept with its document) until the next page ends, a
///                 reset comes or the document ends: only then is it known whether it is the last;
///   ENDDOC        the page held back, as the last one, each macro's removal and the job's end
///                 (PCL XL: the session's and PJL's).
/// A job the plug-in marked to be discarded (it cancelled the job at its start: a refused
/// passcode, account or warning) gets no byte of the stream, and at its end it is cancelled, as
/// the spooler cancels a job, so that nothing of it stays in the queue to print.
/// A macro sent again with an earlier one's invocation redefines it, as a printer takes a macro
/// defined again under its number: pages invoke it once. A macro that comes at any other time has
/// no definition in the stream and is not drawn.
class PageStream {
 public:
  PageStream(HANDLE printer, HDC dc, PageLanguage language, BaseDriverKind const& kind)
      : printer_(printer), dc_(dc), language_(language), kind_(kind) {}

  /// The language of the printer's jobs: its driver data "xPDL" ("postscript", "hpgl2",
  /// "pclxl"; XPS is written by no stream here), else the base driver's own.
  static PageLanguage LanguageOf(HANDLE printer, BaseDriverKind const& kind);
  /// Whether `event` adds to the stream.
  static bool Writes(INT event);
  /// Whether the plug-in marked the job `dc` prints to be discarded: its discard item is exactly
  /// the 4-byte 1; anything else, or no item, is a job that prints.
  static bool DiscardMarked(HDC dc);

  /// Notes what the stream needs to know before the plug-in answers `event`: the context's
  /// macros before a reset.
  void BeforeEvent(INT event);
  /// Writes what `event` adds to the stream of a context that prints a document; false when
  /// the spool file did not take it.
  bool AfterEvent(INT event);

 private:
  /// The end of a discarded job: the job is cancelled (a job already gone is left so).
  void CancelDiscardedJob(DWORD job) const;
  bool Opening();
  bool DefinitionsSentSince(std::vector<std::vector<BYTE>> const& before);
  bool Page();
  bool Closing();
  bool Write(std::string_view bytes);
  std::vector<PageStreamMacro> Macros() const;
  std::string PageContent(DWORD page) const;
  /// The job's settings, read once an event from the context's DEVMODE.
  JobSettings const& Settings() const;
  std::string PostScriptSetup() const;
  std::string PostScriptPageMatrix() const;
  /// What page `page` asks for before it begins: the request of the special pages it starts
  /// (with `lastPage`, of those that name the document's last page first), or the job's own
  /// settings again after a range of them.
  std::string PostScriptSpecialPages(DWORD page, bool lastPage) const;
  /// The job's special pages as the context keeps them, read once an event.
  std::vector<JobTicket::SpecialPages> const& SpecialPageRanges() const;
  /// Whether the stream holds each page back until the next page begins or the document ends:
  /// a PostScript job one of whose special pages is its last page.
  bool HoldsPagesBack() const;
  /// Writes the page held back, if any (with `lastPage`, asking for what its last page needs),
  /// and lets it go; false when the spool file did not take it.
  bool WriteHeldPage(bool lastPage);
  static std::string PostScriptPageHeader(DWORD page);

  HANDLE printer_;
  HDC dc_;
  PageLanguage language_;
  BaseDriverKind const& kind_;
  mutable std::optional<JobSettings> settings_;
  mutable std::optional<std::vector<JobTicket::SpecialPages>> specialPages_;
  /// The context's macros before the event, in the order they were last sent.
  std::vector<std::vector<BYTE>> macrosBefore_;
};
