// InsertSummaryItem: the placement's line, its text and its comparisons.
#include "InsertSummaryItem.h"

#include "InsertItem.h"

// Answers for an overview line by asking its shared placement, so page, insert and comparisons
// follow the placement's current state. Comparisons use dynamic_cast to find out whether the other
// line is an insert line as well, because the base interface accepts lines of other kinds.
InsertSummaryItem::~InsertSummaryItem() = default;

SpecialPageItem& InsertSummaryItem::GetSpecialPageItem() const { return GetInsertItem(); }

InsertItem& InsertSummaryItem::GetInsertItem() const { return m_placement.Get()->GetInsertItem(); }

CXString InsertSummaryItem::GetPagesControlString() const {
  CXString text;
  if (GetAfterPage() != 0) text.Format(u"%lu", static_cast<unsigned long>(GetAfterPage()));
  return text;
}

bool InsertSummaryItem::IsEqual(SpecialPageSummaryItem const& other) const {
  auto const* line = dynamic_cast<InsertSummaryItem const*>(&other);
  return line != nullptr && *this == *line;
}

bool InsertSummaryItem::LessThan(SpecialPageSummaryItem const& other) const {
  if (auto const* line = dynamic_cast<InsertSummaryItem const*>(&other)) return *this < *line;
  // The qualified name is needed because this class's own operator<, which takes insert lines,
  // hides the base one.
  return SpecialPageSummaryItem::operator<(other);
}

CXString InsertSummaryItem::GetDumpDisplayString(bool verbose) const {
  CXString const placement = m_placement.Get()->GetDumpDisplayString(verbose);
  CXString const base = SpecialPageSummaryItem::GetDumpDisplayString(verbose);
  CXString text;
  text.Format(u"InsertItem - %s for %s", static_cast<LPCWSTR>(placement), static_cast<LPCWSTR>(base));
  return text;
}
