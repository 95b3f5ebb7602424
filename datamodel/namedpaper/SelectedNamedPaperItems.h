// SelectedNamedPaperItems: the named papers a user selected, in the order of selection (the same
// paper may be selected twice), with a cursor; the pointers are valid while their list is.
#pragma once

#include <cstddef>
#include <vector>

class NamedPaperItem;

class SelectedNamedPaperItems {
 public:
  SelectedNamedPaperItems() = default;
  /// Copies the pointers; the cursor starts over.
  SelectedNamedPaperItems(SelectedNamedPaperItems const& other) : m_items(other.m_items) {}
  SelectedNamedPaperItems& operator=(SelectedNamedPaperItems const& other);

  void AddSelectedItem(NamedPaperItem* item) { m_items.push_back(item); }
  /// Removes the first occurrence; null or absent items are ignored.
  void DeselectItem(NamedPaperItem const* item);
  bool IsSelected(NamedPaperItem const* item) const;
  bool AreAnySelected() const { return !m_items.empty(); }
  std::size_t GetNumberSelected() const { return m_items.size(); }
  void Empty();
  /// Requires a selected item.
  NamedPaperItem& GetFirstSelectedItem() const { return *m_items.front(); }

  void ResetIndex() const { m_cursor = 0; }
  bool HasMoreSelectedItems() const { return m_cursor < m_items.size(); }
  /// Requires HasMoreSelectedItems.
  NamedPaperItem& GetNextSelectedItem() const { return *m_items[m_cursor++]; }
  std::vector<NamedPaperItem*> const& GetItems() const { return m_items; }
  /// Leaves the cursor at the end, as a walk that took every item does.
  void MoveIndexToEnd() const { m_cursor = m_items.size(); }

  void Dump(bool) const {}

 private:
  std::vector<NamedPaperItem*> m_items;
  mutable std::size_t m_cursor = 0;
};
