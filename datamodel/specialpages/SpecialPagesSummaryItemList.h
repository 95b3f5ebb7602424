// SpecialPagesSummaryItemList: the page-ordered overview of a job's special pages, one line per
// cover, per page range of an exception and per insert, read with a cursor.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "SpecialPageSummaryItem.h"

class SpecialPagesServices;

class SpecialPagesSummaryItemList {
 public:
  using Items = std::vector<SharedSpecialPageSummaryItem>;

  SpecialPagesSummaryItemList() = default;
  SpecialPagesSummaryItemList(SpecialPagesSummaryItemList const&) = delete;
  SpecialPagesSummaryItemList& operator=(SpecialPagesSummaryItemList const&) = delete;

  /// Replaces the lines by those of the covers, the exceptions and the inserts the services
  /// hold (each when asked for), sorted stably by page; the cursor is not moved.
  void PopulateFromSpecialPages(SpecialPagesServices& services, bool withCovers, bool withExceptions,
                                bool withInserts);
  /// Takes the line over and appends it.
  void AddSummaryItem(std::unique_ptr<SpecialPageSummaryItem> item);

  void ResetIndex() { m_cursor = 0; }
  bool HasMoreItems() const { return m_cursor < m_items.size(); }
  /// The line at the cursor; the cursor moves on. Only after HasMoreItems answered true.
  SpecialPageSummaryItem& GetNextItem() { return *m_items[m_cursor++].Get(); }
  SpecialPageSummaryItem const& GetNextItem() const { return *m_items[m_cursor++].Get(); }
  std::size_t GetSize() const { return m_items.size(); }
  bool IsEmpty() const { return m_items.empty(); }

  /// The overview's order: LessThan of `a` with `b`.
  static bool LessPage(SharedSpecialPageSummaryItem const& a, SharedSpecialPageSummaryItem const& b) {
    return a.Get()->LessThan(*b.Get());
  }

 private:
  Items m_items;
  mutable std::size_t m_cursor = 0;
};
