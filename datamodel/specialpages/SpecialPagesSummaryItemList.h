// SpecialPagesSummaryItemList: the special pages of a job as they resolve: each item names the
// stored special-page item it comes from and, for an insert, where and how many sheets go in,
// for a page exception, the pages it covers. Only what its readers need is here yet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tlmwin/types.h"

/// One resolved special page, from the stored item at a position of its list.
class SpecialPagesSummaryItem {
 public:
  explicit SpecialPagesSummaryItem(std::uint32_t itemIndex) : m_uiItemIndex(itemIndex) {}
  virtual ~SpecialPagesSummaryItem() = default;
  /// The position of the stored special-page item in its list.
  std::uint32_t GetSpecialPageItemIndex() const { return m_uiItemIndex; }

 private:
  std::uint32_t m_uiItemIndex;
};

/// Sheets inserted after a page.
class InsertSummaryItem : public SpecialPagesSummaryItem {
 public:
  InsertSummaryItem(std::uint32_t itemIndex, LONG position, LONG count)
      : SpecialPagesSummaryItem(itemIndex), m_lPosition(position), m_lCount(count) {}
  LONG GetInsertPosition() const { return m_lPosition; }
  LONG GetInsertCount() const { return m_lCount; }

 private:
  LONG m_lPosition;
  LONG m_lCount;
};

/// Pages printed apart from the rest of the job.
class ExceptionSummaryItem : public SpecialPagesSummaryItem {
 public:
  ExceptionSummaryItem(std::uint32_t itemIndex, LONG first, LONG last)
      : SpecialPagesSummaryItem(itemIndex), m_lFirst(first), m_lLast(last) {}
  void GetPageRange(LONG& first, LONG& last) const {
    first = m_lFirst;
    last = m_lLast;
  }

 private:
  LONG m_lFirst;
  LONG m_lLast;
};

/// The summary items in job order.
class SpecialPagesSummaryItemList {
 public:
  using Items = std::vector<std::unique_ptr<SpecialPagesSummaryItem>>;

  void AddItem(std::unique_ptr<SpecialPagesSummaryItem> item) { m_items.push_back(std::move(item)); }
  std::size_t GetSize() const { return m_items.size(); }

  /// Walks the items in order: the item at `cursor` (advanced), null after the last.
  SpecialPagesSummaryItem const* GetNextItem(std::size_t& cursor) const {
    return cursor < m_items.size() ? m_items[cursor++].get() : nullptr;
  }

 private:
  Items m_items;
};
