// PageRange: the checked bounds, the text form, overlap and combination of page ranges.
#include "PageRange.h"

#include <algorithm>

#include "SpecialPagesThrow.h"

// Keeps the first page from exceeding the last by sending the two-bound constructor, and through
// it Combine, to the check in SetRange.
PageRange::PageRange(std::uint32_t from, std::uint32_t to) { SetRange(from, to); }

void PageRange::SetRange(std::uint32_t from, std::uint32_t to) {
  // Checked before either bound is stored, so a throw leaves the range unchanged; equal bounds
  // pass as one page.
  if (to < from)
    TLM_THROW_SPECIAL_PAGES(ExceptionFromGreaterThanToRange, u"datamodel\\specialpages\\pagerange", 139,
                            u"PageRange::SetRange");
  m_from = from;
  m_to = to;
}

CXString PageRange::GetRange() const {
  CXString text;
  if (m_from == m_to) {
    text.Format(u"%lu", static_cast<unsigned long>(m_from));
  } else {
    text.Format(u"%lu-%lu", static_cast<unsigned long>(m_from), static_cast<unsigned long>(m_to));
  }
  return text;
}

// 1-3 and 3-5 overlap on page 3; 1-3 and 4-6 do not, since 4 <= 3 fails.
bool PageRange::Overlaps(PageRange const& other) const { return m_from <= other.m_to && other.m_from <= m_to; }

PageRange PageRange::Combine(PageRange const& other) const {
  return PageRange(std::min(m_from, other.m_from), std::max(m_to, other.m_to));
}
