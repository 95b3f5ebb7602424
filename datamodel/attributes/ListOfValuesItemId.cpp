// ListOfValuesItemId: comparisons and texts of list positions.
#include "ListOfValuesItemId.h"

#include "TalmoUtilities.h"

CXString ListOfValuesItemId::GetAsCpssString() const { return CXString(u"value"); }

bool ListOfValuesItemId::IsEqual(AttributeId const& other) const {
  return other.GetAttributeIdType() == AIE_LISTOFVALUESITEMID &&
         static_cast<ListOfValuesItemId const&>(other).m_uiIndex == m_uiIndex;
}

bool ListOfValuesItemId::LessThan(AttributeId const& other) const {
  if (other.GetAttributeIdType() != AIE_LISTOFVALUESITEMID) return AIE_LISTOFVALUESITEMID < other.GetAttributeIdType();
  return m_uiIndex < static_cast<ListOfValuesItemId const&>(other).m_uiIndex;
}

CXString ListOfValuesItemId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"ListOfValuesItemId %ld", static_cast<LONG>(m_uiIndex));
}
