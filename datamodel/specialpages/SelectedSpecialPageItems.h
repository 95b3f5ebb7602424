// SelectedSpecialPageItems: the overview lines a user has selected for editing or deleting, as
// copies of the lines, read with a cursor.
#pragma once

#include <cstddef>
#include <vector>

#include "CXString.h"
#include "SpecialPageSummaryItem.h"

class SelectedSpecialPageItems {
 public:
  SelectedSpecialPageItems() = default;
  /// Shares the lines; the cursor is at the first.
  SelectedSpecialPageItems(SelectedSpecialPageItems const& other) : m_items(other.m_items) {}
  SelectedSpecialPageItems& operator=(SelectedSpecialPageItems const& other) {
    m_items = other.m_items;
    m_cursor = 0;
    return *this;
  }

  /// Appends a copy of the line.
  void AddSelectedItem(SpecialPageSummaryItem const& line);
  /// Removes every line and resets the cursor.
  void Empty() {
    m_items.clear();
    m_cursor = 0;
  }
  bool AreAnySelected() const { return !m_items.empty(); }
  std::size_t GetNumberSelected() const { return m_items.size(); }
  /// Only when a line is selected.
  SpecialPageSummaryItem& GetFirstSelectedItem() const { return *m_items.front().Get(); }
  void ResetIndex() { m_cursor = 0; }
  bool HasMoreSelectedItems() const { return m_cursor < m_items.size(); }
  SpecialPageSummaryItem& GetNextSelectedItem() { return *m_items[m_cursor++].Get(); }

  /// True for fewer than two lines, or when all lines are of one summary class.
  bool AreItemsOfOneType() const;
  /// The lines' pages joined by ", "; a line without pages adds nothing, and the line after it
  /// gets no separator.
  CXString GetPagesControlString() const;

 private:
  std::vector<SharedSpecialPageSummaryItem> m_items;
  std::size_t m_cursor = 0;
};
