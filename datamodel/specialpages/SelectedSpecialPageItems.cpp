// SelectedSpecialPageItems: the selection's copies, its kinds and its pages text.
#include "SelectedSpecialPageItems.h"

#include <typeinfo>

// Collects clones of overview lines in selection order, so the selection does not depend on the
// lifetime of the line objects passed in, and derives the common type and the pages text from
// them.
void SelectedSpecialPageItems::AddSelectedItem(SpecialPageSummaryItem const& line) {
  m_items.push_back(SharedSpecialPageSummaryItem(line.CloneItem().release()));
}

bool SelectedSpecialPageItems::AreItemsOfOneType() const {
  if (m_items.size() < 2) return true;
  auto const& front = *m_items.front().Get();
  std::type_info const& first = typeid(front);
  for (SharedSpecialPageSummaryItem const& item : m_items) {
    auto const& each = *item.Get();
    if (typeid(each) != first) return false;
  }
  return true;
}

CXString SelectedSpecialPageItems::GetPagesControlString() const {
  CXString result;
  bool previousHadPages = false;
  for (SharedSpecialPageSummaryItem const& item : m_items) {
    CXString const pages = item.Get()->GetPagesControlString();
    // For "3", an empty text and "7" the separator is added ahead of the empty text and not again
    // before "7", giving "3, 7".
    if (previousHadPages) result += u", ";
    result += pages;
    previousHadPages = !pages.IsEmpty();
  }
  return result;
}
