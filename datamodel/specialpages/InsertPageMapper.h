// InsertPageMapper: every placement of the inserts of one list, by page, in the order the
// inserts after one page are printed.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "CXString.h"
#include "InsertPageMappingItem.h"

class InsertPageMapper {
 public:
  using Placements = std::vector<SharedInsertPageMappingItem>;

  InsertPageMapper() = default;
  InsertPageMapper(InsertPageMapper const&) = delete;
  InsertPageMapper& operator=(InsertPageMapper const&) = delete;
  ~InsertPageMapper() { DeleteAllInserts(); }

  /// Places the placement after its page: last when its order is -1, else before the first one
  /// whose order is not smaller (other orders unchanged). Answers its order.
  int AddInsert(SharedInsertPageMappingItem const& placement);
  /// Removes it; the placements behind it move up one place, and their new orders are written.
  void DeleteInsert(SharedInsertPageMappingItem const& placement);
  /// Swaps it with the placement before (after) it; both new orders are written.
  void PromoteInsert(SharedInsertPageMappingItem const& placement);
  void DemoteInsert(SharedInsertPageMappingItem const& placement);
  /// Writes position as order for every placement after `page` behind position `from` whose order
  /// differs from its position.
  void RenumberFrom(std::uint32_t page, std::size_t from);
  /// Where the orders after a page are not 0, 1, 2 ... (an older state that repeats one), each
  /// placement takes its position as order, in memory only.
  void UsePositionsAsOrders();
  std::uint32_t GetTotalInsertsAfterPage(std::uint32_t page) const;
  /// The placements after `page`, in order; empty for a page not in the map.
  Placements const& GetInsertsAfterPage(std::uint32_t page) const;
  void DeleteAllInserts() { m_pages.clear(); }
  CXString GetDumpDisplayString(bool verbose = false) const;

 private:
  /// The position of `placement` in its page's list, or the list's size when it is not there.
  std::size_t PositionOf(Placements const& list, SharedInsertPageMappingItem const& placement) const;
  /// Exchanges positions `upper` and `upper + 1`; `first` is written first.
  void Swap(Placements& list, std::size_t upper, InsertPageMappingItem* first);

  std::map<std::uint32_t, Placements> m_pages;
};
