// RangeOfInteger: ordering, comparison and the dump text of integer ranges.
#include "RangeOfInteger.h"

#include <utility>

#include "TalmoUtilities.h"

RangeOfInteger::RangeOfInteger(int first, int second) : m_iLower(first), m_iUpper(second) { MakeValid(); }

void RangeOfInteger::SetValue(int first, int second) {
  m_iLower = first;
  m_iUpper = second;
  MakeValid();
}

bool RangeOfInteger::operator<(RangeOfInteger const& other) const {
  if (m_iLower != other.m_iLower) return m_iLower < other.m_iLower;
  return m_iUpper < other.m_iUpper;
}

DataModelIds::RangeCompareEnum RangeOfInteger::Compare(RangeOfInteger const& other) const {
  if (*this == other) return DataModelIds::RANGE_COMPARE_EQUAL;
  if (m_iLower <= other.m_iLower) {
    return m_iUpper >= other.m_iUpper ? DataModelIds::RANGE_COMPARE_CONTAINS : DataModelIds::RANGE_COMPARE_REACHES_LOWER;
  }
  return m_iUpper <= other.m_iUpper ? DataModelIds::RANGE_COMPARE_INSIDE : DataModelIds::RANGE_COMPARE_REACHES_HIGHER;
}

CXString RangeOfInteger::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"(%ld, %ld)", static_cast<long>(m_iLower), static_cast<long>(m_iUpper));
}

void RangeOfInteger::MakeValid() {
  if (m_iUpper < m_iLower) std::swap(m_iLower, m_iUpper);
}
