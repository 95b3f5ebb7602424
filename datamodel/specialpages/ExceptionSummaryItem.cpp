// ExceptionSummaryItem: the comparisons and the text of an exception's overview line.
#include "ExceptionSummaryItem.h"

#include "ExceptionItem.h"

// Compares exception lines with each other by page range alone, whichever exception they belong
// to, and builds their dump text from that range and the base class's text.
ExceptionSummaryItem::~ExceptionSummaryItem() = default;

SpecialPageItem& ExceptionSummaryItem::GetSpecialPageItem() const { return m_item; }

bool ExceptionSummaryItem::IsEqual(SpecialPageSummaryItem const& other) const {
  auto const* line = dynamic_cast<ExceptionSummaryItem const*>(&other);
  // The ranges are compared only after the cast has succeeded, so a line of another kind is
  // unequal even over the same pages.
  return line != nullptr && *this == *line;
}

bool ExceptionSummaryItem::LessThan(SpecialPageSummaryItem const& other) const {
  if (auto const* line = dynamic_cast<ExceptionSummaryItem const*>(&other)) return *this < *line;
  return SpecialPageSummaryItem::operator<(other);
}

CXString ExceptionSummaryItem::GetDumpDisplayString(bool verbose) const {
  CXString const range = m_range.GetRange();
  CXString const base = SpecialPageSummaryItem::GetDumpDisplayString(verbose);
  CXString text;
  text.Format(u"ExceptionSummaryItem - Page(s) %s for %s", static_cast<LPCWSTR>(range), static_cast<LPCWSTR>(base));
  return text;
}
