// InsertPageMappingItem: the placement's text.
#include "InsertPageMappingItem.h"

#include "InsertItem.h"

// Formats the placement's fields together with its insert's settings index, which is read through
// the insert pointer at call time; the verbosity flag has no effect.
CXString InsertPageMappingItem::GetDumpDisplayString(bool) const {
  CXString text;
  text.Format(u"After page %ld, Order = %d, Settings Index = %d, Quantity = %d, for InsertItem with index %d",
              static_cast<long>(m_afterPage), static_cast<int>(m_order), static_cast<int>(m_settingsIndex),
              static_cast<int>(m_quantity), static_cast<int>(m_insert->GetIndexInSettings()));
  return text;
}
