// ExceptionItemPageRangeList: the page ranges of one page exception, kept sorted, without shared
// pages and with touching ranges merged; adding merges, removing splits.
#pragma once

#include <cstddef>
#include <vector>

#include "CXString.h"
#include "PageRange.h"
#include "RangeOfInteger.h"

class ExceptionItemPageRangeList {
 public:
  ExceptionItemPageRangeList() = default;
  /// Adds each range.
  explicit ExceptionItemPageRangeList(std::vector<PageRange> const& ranges);
  /// The cursor is at the first range.
  ExceptionItemPageRangeList(ExceptionItemPageRangeList const& other) : m_ranges(other.m_ranges) {}
  ExceptionItemPageRangeList& operator=(ExceptionItemPageRangeList const& other) {
    m_ranges = other.m_ranges;
    m_cursor = 0;
    return *this;
  }

  /// Adds the pages of `range`, merging it with every range it shares a page with or touches.
  /// Nothing touches below page 0 or above page 4294967295.
  void AddPageRange(PageRange const& range);
  void AddPageRanges(std::vector<PageRange> const& ranges);
  /// Ranges as the settings store keeps them (see PageRangeFromStored).
  void AddPageRanges(std::vector<RangeOfInteger> const& ranges);
  /// Removes the pages of `range`, keeping the parts of each range outside it; true when any
  /// page was removed.
  bool RemovePageRange(PageRange const& range);
  bool RemovePages(std::vector<PageRange> const& ranges);

  void ResetIterator() { m_cursor = 0; }
  bool HasMorePageRanges() const { return m_cursor < m_ranges.size(); }
  PageRange const& GetNextPageRange() { return m_ranges[m_cursor++]; }
  std::size_t GetSize() const { return m_ranges.size(); }
  std::vector<PageRange> const& GetRanges() const { return m_ranges; }
  void Clear() {
    m_ranges.clear();
    m_cursor = 0;
  }

  /// True when the two ranges share a page or touch (one ends on the page before the other
  /// begins).
  static bool OverlapForAdd(PageRange const& a, PageRange const& b);
  /// True when the two ranges share a page.
  static bool HaveValuesInCommon(PageRange const& a, PageRange const& b);

  /// The settings store keeps page numbers as the bit patterns of signed 32-bit bounds, which it
  /// orders as signed numbers: a range past page 2147483647 may come back with its bounds
  /// swapped. Read as unsigned page numbers, the smaller is the first page.
  static PageRange PageRangeFromStored(RangeOfInteger const& stored);
  /// The range as the settings store keeps it.
  static RangeOfInteger StoredFromPageRange(PageRange const& range);

  /// "{ [1-3], [5], }" style text.
  CXString GetDumpDisplayString(bool verbose) const;

 private:
  void Sort();
  /// The ranges sorted, with every two that share a page or touch made one.
  static std::vector<PageRange> Merged(std::vector<PageRange> ranges);

  std::vector<PageRange> m_ranges;
  std::size_t m_cursor = 0;
};
