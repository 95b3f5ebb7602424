// DocumentLanguages: each document's language, read once a job.
#include "DocumentLanguages.h"

#include <iterator>
#include <optional>
#include <utility>

#include "tlmwin/ui.h"

// Keeps one record per device context, tagged with the spooler job it belongs to, in a map that
// the module shares under one lock. Of creates the record on a document's first call, and the
// other methods work only on a record whose job matches the one the context prints now, so nothing
// carries over when a context is reused. PageStream stores special pages and a held-back page here
// between events, and Forget drops the whole record.
DocumentLanguages& DocumentLanguages::OfModule() {
  static DocumentLanguages languages;
  return languages;
}

PageLanguage DocumentLanguages::Of(HANDLE printer, HDC dc, BaseDriverKind const& kind) {
  std::optional<tlm::platform::PrinterDcDocument> const document = tlm::platform::PrinterDcDocumentOf(dc);
  if (!document) return PageLanguage::kNone;
  {
    std::lock_guard<std::mutex> const guard(lock_);
    auto const known = documents_.find(dc);
    // A context can print several documents in turn; a different job number means the record is
    // stale and the language is read again.
    if (known != documents_.end() && known->second.job == document->job) return known->second.language;
  }
  // Read outside the lock: the printer's data may take a while, and other contexts go on.
  PageLanguage const language = PageStream::LanguageOf(printer, kind);
  std::lock_guard<std::mutex> const guard(lock_);
  // Replacing a context's own stale record does not grow the map, so nothing is evicted for it.
  if (documents_.size() >= kMaxDocuments && !documents_.count(dc)) {
    for (auto it = documents_.begin(); it != documents_.end();) {
      std::optional<tlm::platform::PrinterDcDocument> const open = tlm::platform::PrinterDcDocumentOf(it->first);
      // Both branches yield the next element, since erase returns the one after the removed entry.
      it = open && open->job == it->second.job ? std::next(it) : documents_.erase(it);
    }
    if (documents_.size() >= kMaxDocuments) documents_.erase(documents_.begin());
  }
  // Overwrites the whole record, so an earlier job's special pages and held page go with it.
  documents_[dc] = Document{document->job, language, {}, {}};
  return language;
}

void DocumentLanguages::Forget(HDC dc) {
  std::lock_guard<std::mutex> const guard(lock_);
  documents_.erase(dc);
}

void DocumentLanguages::KeepSpecialPages(HDC dc, std::vector<JobTicket::SpecialPages> pages) {
  std::optional<tlm::platform::PrinterDcDocument> const document = tlm::platform::PrinterDcDocumentOf(dc);
  std::lock_guard<std::mutex> const guard(lock_);
  auto const known = documents_.find(dc);
  if (document && known != documents_.end() && known->second.job == document->job)
    known->second.specialPages = std::move(pages);
}

std::vector<JobTicket::SpecialPages> DocumentLanguages::SpecialPagesOf(HDC dc) {
  std::optional<tlm::platform::PrinterDcDocument> const document = tlm::platform::PrinterDcDocumentOf(dc);
  std::lock_guard<std::mutex> const guard(lock_);
  auto const known = documents_.find(dc);
  if (!document || known == documents_.end() || known->second.job != document->job) return {};
  return known->second.specialPages;
}

// On false nothing was stored, and PageStream::Page writes the page at once instead.
bool DocumentLanguages::HoldPage(HDC dc, HeldPage page) {
  std::optional<tlm::platform::PrinterDcDocument> const document = tlm::platform::PrinterDcDocumentOf(dc);
  std::lock_guard<std::mutex> const guard(lock_);
  auto const known = documents_.find(dc);
  if (!document || known == documents_.end() || known->second.job != document->job) return false;
  known->second.heldPage = std::move(page);
  return true;
}

std::optional<DocumentLanguages::HeldPage> DocumentLanguages::TakeHeldPage(HDC dc) {
  std::optional<tlm::platform::PrinterDcDocument> const document = tlm::platform::PrinterDcDocumentOf(dc);
  std::lock_guard<std::mutex> const guard(lock_);
  auto const known = documents_.find(dc);
  if (!document || known == documents_.end() || known->second.job != document->job) return std::nullopt;
  // Empties the slot as it reads it, so a held page is handed out once.
  return std::exchange(known->second.heldPage, std::nullopt);
}
