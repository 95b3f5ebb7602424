// SelectedNamedPaperItems: selecting and deselecting named papers.
#include "SelectedNamedPaperItems.h"

#include <algorithm>

SelectedNamedPaperItems& SelectedNamedPaperItems::operator=(SelectedNamedPaperItems const& other) {
  m_items = other.m_items;
  m_cursor = 0;
  return *this;
}

void SelectedNamedPaperItems::DeselectItem(NamedPaperItem const* item) {
  if (item == nullptr) return;
  auto const found = std::find(m_items.begin(), m_items.end(), item);
  if (found == m_items.end()) return;
  auto const position = static_cast<std::size_t>(found - m_items.begin());
  m_items.erase(found);
  // A cursor behind the removed element stays on the element it pointed at.
  if (m_cursor > position) --m_cursor;
}

bool SelectedNamedPaperItems::IsSelected(NamedPaperItem const* item) const {
  return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

void SelectedNamedPaperItems::Empty() {
  m_items.clear();
  m_cursor = 0;
}
