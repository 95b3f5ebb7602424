// RangeOfIntegerValue: setting and writing integer ranges.
#include "RangeOfIntegerValue.h"

#include <utility>

#include "IntegerValue.h"
#include "TalmoUtilities.h"

RangeOfIntegerValue::RangeOfIntegerValue(LONG first, LONG second)
    : TypedAttributeValue(true), m_lLower(first), m_lUpper(second) {
  if (m_lUpper < m_lLower) std::swap(m_lLower, m_lUpper);
}

void RangeOfIntegerValue::SetRange(LONG first, LONG second) {
  BeginChange();
  m_lLower = first;
  m_lUpper = second;
  SetIsSpecified(true);
  if (m_lUpper < m_lLower) std::swap(m_lLower, m_lUpper);
  EndChange();
}

CXString RangeOfIntegerValue::GetLowerBoundAsCpssString() const { return IntegerValue::GetIntegerCpssString(m_lLower); }

CXString RangeOfIntegerValue::GetUpperBoundAsCpssString() const { return IntegerValue::GetIntegerCpssString(m_lUpper); }

CXString RangeOfIntegerValue::GetAsCpssString() const {
  return TalmoUtilities::SafeFormatString(u"%ldx%ld", m_lLower, m_lUpper);
}

CXString RangeOfIntegerValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(
      u"%s: (%ld, %ld)", static_cast<LPCWSTR>(AttributeValue::GetDumpDisplayString(false)), m_lLower, m_lUpper);
}
