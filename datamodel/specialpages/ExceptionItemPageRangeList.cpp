// ExceptionItemPageRangeList: the merge and split rules of an exception's page ranges. Page
// numbers are unsigned 32-bit; "the page before" and "the page after" are computed in 64 bits so
// that page 0 has no page before it and page 4294967295 none after it.
#include "ExceptionItemPageRangeList.h"

#include <algorithm>
#include <cstdint>

namespace {

/// The page before `page` as a wider number: -1 for page 0, never 4294967295.
std::int64_t Before(std::uint32_t page) { return static_cast<std::int64_t>(page) - 1; }

}  // namespace

ExceptionItemPageRangeList::ExceptionItemPageRangeList(std::vector<PageRange> const& ranges) { AddPageRanges(ranges); }

bool ExceptionItemPageRangeList::HaveValuesInCommon(PageRange const& a, PageRange const& b) {
  if (b.GetFrom() >= a.GetFrom()) return a.GetTo() >= b.GetFrom();
  return b.GetTo() >= a.GetFrom();
}

bool ExceptionItemPageRangeList::OverlapForAdd(PageRange const& a, PageRange const& b) {
  return a.GetTo() >= Before(b.GetFrom()) && b.GetTo() >= Before(a.GetFrom());
}

void ExceptionItemPageRangeList::AddPageRange(PageRange const& p) {
  std::uint32_t accFrom = p.GetFrom();
  std::uint32_t accTo = p.GetTo();
  for (auto n = m_ranges.begin(); n != m_ranges.end();) {
    std::uint32_t const c = n->GetFrom();
    std::uint32_t const e = n->GetTo();
    bool const takesPart = (c < p.GetFrom() && e >= Before(p.GetFrom())) ||
                           (c >= p.GetFrom() && p.GetTo() >= Before(c));
    if (!takesPart) {
      ++n;
      continue;
    }
    if (accFrom < c) {
      if (accTo < e) {
        accTo = e;
        m_ranges.erase(n);
        break;
      }
      n = m_ranges.erase(n);
      continue;
    }
    if (accTo <= e) return;  // p lies inside n
    accFrom = c;
    n = m_ranges.erase(n);
  }
  m_ranges.emplace_back(accFrom, accTo);
  Sort();
}

void ExceptionItemPageRangeList::AddPageRanges(std::vector<PageRange> const& ranges) {
  // The union of the old and the new ranges, in one sort and one merge: the same result as
  // adding them one by one, without a sort per range.
  m_ranges.insert(m_ranges.end(), ranges.begin(), ranges.end());
  m_ranges = Merged(std::move(m_ranges));
  m_cursor = 0;
}

void ExceptionItemPageRangeList::AddPageRanges(std::vector<RangeOfInteger> const& ranges) {
  std::vector<PageRange> pages;
  pages.reserve(ranges.size());
  for (RangeOfInteger const& range : ranges) pages.push_back(PageRangeFromStored(range));
  AddPageRanges(pages);
}

std::vector<PageRange> ExceptionItemPageRangeList::Merged(std::vector<PageRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<PageRange> merged;
  merged.reserve(ranges.size());
  for (PageRange const& range : ranges) {
    if (!merged.empty() && Before(range.GetFrom()) <= static_cast<std::int64_t>(merged.back().GetTo())) {
      if (range.GetTo() > merged.back().GetTo()) merged.back().SetTo(range.GetTo());
      continue;
    }
    merged.push_back(range);
  }
  return merged;
}

bool ExceptionItemPageRangeList::RemovePageRange(PageRange const& p) {
  std::vector<PageRange> kept;
  bool removed = false;
  for (auto n = m_ranges.begin(); n != m_ranges.end();) {
    if (!HaveValuesInCommon(*n, p)) {
      ++n;
      continue;
    }
    removed = true;
    // p.from is above a, so it is no page 0; p.to is below b, so it is no page 4294967295.
    if (n->GetFrom() < p.GetFrom()) kept.emplace_back(n->GetFrom(), p.GetFrom() - 1);
    if (p.GetTo() < n->GetTo()) kept.emplace_back(p.GetTo() + 1, n->GetTo());
    n = m_ranges.erase(n);
  }
  m_ranges.insert(m_ranges.end(), kept.begin(), kept.end());
  Sort();
  return removed;
}

bool ExceptionItemPageRangeList::RemovePages(std::vector<PageRange> const& ranges) {
  // Both lists sorted and merged, one walk along them keeps what lies outside the removed pages.
  std::vector<PageRange> const cuts = Merged(ranges);
  std::vector<PageRange> kept;
  kept.reserve(m_ranges.size() + cuts.size());
  bool removed = false;
  std::size_t c = 0;
  for (PageRange const& range : m_ranges) {
    std::int64_t from = range.GetFrom();
    std::int64_t const to = range.GetTo();
    while (c < cuts.size() && cuts[c].GetTo() < from) ++c;
    // Every cut that starts inside the range takes its pages; the last may reach the next range.
    std::size_t k = c;
    for (; k < cuts.size() && cuts[k].GetFrom() <= to; ++k) {
      removed = true;
      if (cuts[k].GetFrom() > from) kept.emplace_back(static_cast<std::uint32_t>(from), cuts[k].GetFrom() - 1);
      from = static_cast<std::int64_t>(cuts[k].GetTo()) + 1;
      if (from > to) break;
    }
    if (from <= to) kept.emplace_back(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
    c = k < cuts.size() ? k : cuts.size();
  }
  m_ranges = std::move(kept);
  m_cursor = 0;
  return removed;
}

PageRange ExceptionItemPageRangeList::PageRangeFromStored(RangeOfInteger const& stored) {
  auto const a = static_cast<std::uint32_t>(stored.GetLowerBound());
  auto const b = static_cast<std::uint32_t>(stored.GetUpperBound());
  return PageRange(std::min(a, b), std::max(a, b));
}

RangeOfInteger ExceptionItemPageRangeList::StoredFromPageRange(PageRange const& range) {
  return RangeOfInteger(static_cast<int>(range.GetFrom()), static_cast<int>(range.GetTo()));
}

void ExceptionItemPageRangeList::Sort() {
  std::sort(m_ranges.begin(), m_ranges.end());
  m_cursor = 0;
}

CXString ExceptionItemPageRangeList::GetDumpDisplayString(bool) const {
  CXString text(u"{ ");
  for (PageRange const& range : m_ranges) {
    text += u"[";
    text += range.GetRange();
    text += u"], ";
  }
  text += u" }";
  return text;
}
