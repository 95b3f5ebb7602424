// CoverSummaryItem: the comparisons and the text of a cover's overview line.
#include "CoverSummaryItem.h"

CoverSummaryItem::~CoverSummaryItem() = default;

// Compares the covers, not the lines: two lines on different CoverItem objects are equal when path
// and side agree.
bool CoverSummaryItem::IsEqual(SpecialPageSummaryItem const& other) const {
  auto const* line = dynamic_cast<CoverSummaryItem const*>(&other);
  return line != nullptr && *this == *line;
}

bool CoverSummaryItem::LessThan(SpecialPageSummaryItem const& other) const {
  // Two cover lines compare by side value: front (0) against back (1) is true, back against front
  // is false, and two front lines are not less than each other either way.
  if (auto const* line = dynamic_cast<CoverSummaryItem const*>(&other)) return *this < *line;
  return SpecialPageSummaryItem::operator<(other);
}

CXString CoverSummaryItem::GetDumpDisplayString(bool verbose) const {
  CXString const which = CoverItem::GetDumpDisplayString(m_cover.GetWhichCover());
  CXString const base = SpecialPageSummaryItem::GetDumpDisplayString(verbose);
  CXString text;
  text.Format(u"CoverItem - '%s' for %s", static_cast<LPCWSTR>(which), static_cast<LPCWSTR>(base));
  return text;
}
