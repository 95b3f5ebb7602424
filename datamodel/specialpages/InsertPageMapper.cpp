// InsertPageMapper: placing, removing and reordering the placements after a page, with the
// orders written back through their inserts.
#include "InsertPageMapper.h"

#include "InsertItem.h"

// Keeps, for each page, a vector of shared placements whose positions are the printing order, and
// mirrors those positions in the placements' own order fields. AddInsert files a placement under
// its page; DeleteInsert, PromoteInsert and DemoteInsert find it again by page and then by
// pointer, change the vector and hand the renumbered placements to their inserts' UpdatePageIndex.
// Orders can repeat after an AddInsert in mid-list, until RenumberFrom or UsePositionsAsOrders
// brings them back in line with the positions.
int InsertPageMapper::AddInsert(SharedInsertPageMappingItem const& placement) {
  InsertPageMappingItem& item = *placement.Get();
  auto found = m_pages.find(item.GetAfterPage());
  if (found == m_pages.end()) {
    // Only -1 becomes 0 here; an explicit order such as 3 is kept even though the placement is
    // alone after its page.
    if (item.GetOrder() == -1) item.SetOrder(0);
    m_pages[item.GetAfterPage()].push_back(placement);
    return item.GetOrder();
  }
  Placements& list = found->second;
  if (item.GetOrder() == -1) {
    item.SetOrder(static_cast<std::int32_t>(list.size()));
    list.push_back(placement);
    return item.GetOrder();
  }
  // With orders 0, 1, 2 and a new order 1, the scan stops at position 1, so the newcomer goes
  // ahead of its equal and the list reads 0, 1, 1, 2.
  auto at = list.begin();
  while (at != list.end() && at->Get()->GetOrder() < item.GetOrder()) ++at;
  list.insert(at, placement);
  return item.GetOrder();
}

void InsertPageMapper::DeleteInsert(SharedInsertPageMappingItem const& placement) {
  auto found = m_pages.find(placement.Get()->GetAfterPage());
  if (found == m_pages.end()) return;
  Placements& list = found->second;
  std::size_t const position = PositionOf(list, placement);
  if (position == list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
  // Renumbering starts at the vacated position: deleting position 1 of four turns the old orders 2
  // and 3 into 1 and 2.
  for (std::size_t i = position; i < list.size(); ++i) {
    InsertPageMappingItem& behind = *list[i].Get();
    behind.SetOrder(static_cast<std::int32_t>(i));
    behind.GetInsertItem().UpdatePageIndex(list[i]);
  }
}

void InsertPageMapper::PromoteInsert(SharedInsertPageMappingItem const& placement) {
  auto found = m_pages.find(placement.Get()->GetAfterPage());
  if (found == m_pages.end()) return;
  Placements& list = found->second;
  // The placement is looked up by identity: its position is what moves, whatever order it holds.
  std::size_t const position = PositionOf(list, placement);
  // A placement that is not found has the list's size as position; without the second test Swap
  // would index past the end.
  if (position == 0 || position >= list.size()) return;
  Swap(list, position - 1, placement.Get());
}

void InsertPageMapper::DemoteInsert(SharedInsertPageMappingItem const& placement) {
  auto found = m_pages.find(placement.Get()->GetAfterPage());
  if (found == m_pages.end()) return;
  Placements& list = found->second;
  std::size_t const position = PositionOf(list, placement);
  // Covers both the last placement and one that is not in the list.
  if (position + 1 >= list.size()) return;
  Swap(list, position, placement.Get());
}

void InsertPageMapper::Swap(Placements& list, std::size_t upper, InsertPageMappingItem* first) {
  std::swap(list[upper], list[upper + 1]);
  list[upper].Get()->SetOrder(static_cast<std::int32_t>(upper));
  list[upper + 1].Get()->SetOrder(static_cast<std::int32_t>(upper + 1));
  // After a promotion `first` sits at `upper`, after a demotion at `upper + 1`; comparing pointers
  // lets the moved placement be written first in both cases.
  SharedInsertPageMappingItem const& a = list[upper].Get() == first ? list[upper] : list[upper + 1];
  SharedInsertPageMappingItem const& b = list[upper].Get() == first ? list[upper + 1] : list[upper];
  a.Get()->GetInsertItem().UpdatePageIndex(a);
  b.Get()->GetInsertItem().UpdatePageIndex(b);
}

void InsertPageMapper::RenumberFrom(std::uint32_t page, std::size_t from) {
  auto found = m_pages.find(page);
  if (found == m_pages.end()) return;
  Placements& list = found->second;
  for (std::size_t i = from; i < list.size(); ++i) {
    InsertPageMappingItem& item = *list[i].Get();
    if (item.GetOrder() == static_cast<std::int32_t>(i)) continue;
    item.SetOrder(static_cast<std::int32_t>(i));
    item.GetInsertItem().UpdatePageIndex(list[i]);
  }
}

void InsertPageMapper::UsePositionsAsOrders() {
  for (auto& [page, list] : m_pages)
    for (std::size_t i = 0; i < list.size(); ++i) list[i].Get()->SetOrder(static_cast<std::int32_t>(i));
}

std::uint32_t InsertPageMapper::GetTotalInsertsAfterPage(std::uint32_t page) const {
  auto found = m_pages.find(page);
  return found == m_pages.end() ? 0 : static_cast<std::uint32_t>(found->second.size());
}

InsertPageMapper::Placements const& InsertPageMapper::GetInsertsAfterPage(std::uint32_t page) const {
  // Gives the reference something to refer to after the call returns; for a known page it refers
  // to the live list, so later changes show through it.
  static thread_local Placements const none;
  auto found = m_pages.find(page);
  return found == m_pages.end() ? none : found->second;
}

std::size_t InsertPageMapper::PositionOf(Placements const& list, SharedInsertPageMappingItem const& placement) const {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == placement.Get()) return i;
  return list.size();
}

CXString InsertPageMapper::GetDumpDisplayString(bool verbose) const {
  CXString text(u"InsertPageMapper contents:\n");
  for (auto const& [page, list] : m_pages) {
    CXString line;
    line.Format(u"\tAfter Page %ld:\n", static_cast<long>(page));
    text += line;
    for (SharedInsertPageMappingItem const& item : list) {
      CXString const dump = item.Get()->GetDumpDisplayString(verbose);
      line.Format(u"\t\t%s\n", static_cast<LPCWSTR>(dump));
      text += line;
    }
  }
  return text;
}
