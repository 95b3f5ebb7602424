// DocumentLanguages: the language each printed document's page stream is written in, read from
// the printer once, as the document starts, and kept until it ends; and the special pages its
// pages ask for, kept from its opening to its end, and the page a PostScript job holds back.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JobTicket.h"

#include "PageStream.h"
#include "tlmwin/types.h"

/// The languages of the documents the module's device contexts print. A document's language is
/// the printer's as the document starts (its first event that adds to the stream): the printer's
/// data is read once a job, not once a page, and a change of the printer while a job prints does
/// not turn the rest of that job into another language.
class DocumentLanguages {
 public:
  /// The languages of the module's contexts.
  static DocumentLanguages& OfModule();

  /// The language of the document `dc` prints, read from `printer` when it is a document not
  /// seen before; none for a context that prints no document (its events add nothing).
  PageLanguage Of(HANDLE printer, HDC dc, BaseDriverKind const& kind);
  /// Forgets the context's document: it has ended, or the context is deleted.
  void Forget(HDC dc);

  /// Keeps the special pages of the document `dc` prints, for its pages: the stream of each
  /// event is made anew, and the base driver's own state stays out of the job's items. Nothing
  /// is kept for a context whose document Of has not seen; a later document starts with none.
  void KeepSpecialPages(HDC dc, std::vector<JobTicket::SpecialPages> pages);
  /// The special pages kept for the document `dc` prints; none when it has none.
  std::vector<JobTicket::SpecialPages> SpecialPagesOf(HDC dc);

  /// A PostScript page written only once it is known whether it is the document's last.
  struct HeldPage {
    DWORD page = 0;
    std::string request, body;  ///< what it asks for unless it is the last; the page itself
  };
  /// Holds `page` back for the document `dc` prints, in place of none (the caller writes the one
  /// held before first); false for a context whose document Of has not seen.
  bool HoldPage(HDC dc, HeldPage page);
  /// The page held back for the document `dc` prints, which is then held no longer.
  std::optional<HeldPage> TakeHeldPage(HDC dc);

 private:
  struct Document {
    DWORD job = 0;
    PageLanguage language = PageLanguage::kNone;
    std::vector<JobTicket::SpecialPages> specialPages;
    std::optional<HeldPage> heldPage;
  };
  /// At most this many contexts print at once in a process; beyond it, those whose document has
  /// ended are forgotten first.
  static constexpr std::size_t kMaxDocuments = 256;

  std::mutex lock_;
  std::map<HDC, Document> documents_;
};
