// PageRange: a closed range of page numbers, from its first to its last page, as special pages
// name the pages they apply to.
#pragma once

#include <cstdint>

#include "CXString.h"

class PageRange {
 public:
  /// The range 0-0.
  PageRange() = default;
  /// Through SetRange: ExceptionFromGreaterThanToRange when `to` is below `from`.
  PageRange(std::uint32_t from, std::uint32_t to);
  PageRange(PageRange const& other) = default;
  PageRange& operator=(PageRange const& other) = default;

  /// Sets both bounds; when `to` is below `from` it throws ExceptionFromGreaterThanToRange and
  /// keeps the old bounds.
  void SetRange(std::uint32_t from, std::uint32_t to);
  /// Sets the first page, keeping the last (through SetRange).
  void SetFrom(std::uint32_t from) { SetRange(from, m_to); }
  /// Sets the last page, keeping the first (through SetRange).
  void SetTo(std::uint32_t to) { SetRange(m_from, to); }

  void GetRange(std::uint32_t& from, std::uint32_t& to) const {
    from = m_from;
    to = m_to;
  }
  std::uint32_t GetFrom() const { return m_from; }
  std::uint32_t GetTo() const { return m_to; }
  /// "5" for a range of one page, else "3-7".
  CXString GetRange() const;

  /// True when the two closed ranges share at least one page (touching is not sharing).
  bool Overlaps(PageRange const& other) const;
  /// From the smaller first page to the larger last page, whether or not the two overlap.
  PageRange Combine(PageRange const& other) const;

  bool operator==(PageRange const& other) const { return m_from == other.m_from && m_to == other.m_to; }
  bool operator!=(PageRange const& other) const { return !(*this == other); }
  /// By first page, then by last page.
  bool operator<(PageRange const& other) const {
    return m_from != other.m_from ? m_from < other.m_from : m_to < other.m_to;
  }

 private:
  std::uint32_t m_from = 0;
  std::uint32_t m_to = 0;
};
