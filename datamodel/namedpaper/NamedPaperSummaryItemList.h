// NamedPaperSummaryItemList: the current named papers as a flat list for display; its pointers
// are valid while the services' current list is not rebuilt.
#pragma once

#include <vector>

class NamedPaperItem;
class NamedPaperServices;

class NamedPaperSummaryItemList {
 public:
  /// Imports the stock files when not yet done and takes every paper of the current list.
  void PopulateFromNamedPaperServices(NamedPaperServices& services);
  std::vector<NamedPaperItem*> const& GetItemList() const { return m_items; }

 private:
  std::vector<NamedPaperItem*> m_items;
};
