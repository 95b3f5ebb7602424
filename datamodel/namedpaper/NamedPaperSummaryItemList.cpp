// NamedPaperSummaryItemList: the flat list of the current named papers.
#include "NamedPaperSummaryItemList.h"

#include "NamedPaperItemList.h"
#include "NamedPaperServices.h"

void NamedPaperSummaryItemList::PopulateFromNamedPaperServices(NamedPaperServices& services) {
  m_items.clear();
  NamedPaperItemList& list = services.GetNamedPaperItemList();
  for (std::size_t i = 0; i < list.GetSize(); ++i) m_items.push_back(&list.GetItem(i));
}
