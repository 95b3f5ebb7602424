// SpecialPagesSummaryItemList: filling the overview from the special pages and keeping its lines.
#include "SpecialPagesSummaryItemList.h"

#include <algorithm>

#include "Covers.h"
#include "ExceptionList.h"
#include "InsertList.h"
#include "SpecialPagesServices.h"

// Refills the lines from the lists the services hold: each wanted list hands its lines back
// through AddSummaryItem, which appends without sorting. One stable sort follows, so lines that
// compare equal stay in the order covers, exceptions, inserts.
void SpecialPagesSummaryItemList::PopulateFromSpecialPages(SpecialPagesServices& services, bool withCovers,
                                                           bool withExceptions, bool withInserts) {
  m_items.clear();
  if (withCovers) services.GetCovers().AddSummaryItemsToSummaryItemList(*this);
  if (withExceptions) services.GetExceptions().AddSummaryItemsToSummaryItemList(*this);
  if (withInserts) services.GetInserts().AddSummaryItemsToSummaryItemList(*this);
  std::stable_sort(m_items.begin(), m_items.end(), &LessPage);
}

void SpecialPagesSummaryItemList::AddSummaryItem(std::unique_ptr<SpecialPageSummaryItem> item) {
  // A null line is dropped here, because LessPage dereferences both lines it compares.
  if (!item) return;
  m_items.push_back(SharedSpecialPageSummaryItem(item.release()));
}
