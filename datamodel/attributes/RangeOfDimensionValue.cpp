// RangeOfDimensionValue: setting, ordering and writing length ranges.
#include "RangeOfDimensionValue.h"

#include <utility>

#include "DimensionValue.h"

RangeOfDimensionValue::RangeOfDimensionValue(Dimension const& first, Dimension const& second)
    : TypedAttributeValue(true), m_lower(first), m_upper(second) {
  OrderBounds();
}

void RangeOfDimensionValue::SetRange(Dimension const& first, Dimension const& second) {
  BeginChange();
  m_lower = first;
  m_upper = second;
  SetIsSpecified(true);
  OrderBounds();
  EndChange();
}

void RangeOfDimensionValue::OrderBounds() {
  if (m_upper < m_lower) std::swap(m_lower, m_upper);
}

CXString RangeOfDimensionValue::GetLowerBoundAsCpssString() const {
  return DimensionValue::GetDimensionCpssString(m_lower);
}

CXString RangeOfDimensionValue::GetUpperBoundAsCpssString() const {
  return DimensionValue::GetDimensionCpssString(m_upper);
}

CXString RangeOfDimensionValue::GetAsCpssString() const {
  return GetLowerBoundAsCpssString() + u"x" + GetUpperBoundAsCpssString();
}

CXString RangeOfDimensionValue::GetDumpDisplayString(bool verbose) const {
  return AttributeValue::GetDumpDisplayString(false) + u": (" + m_lower.GetDumpDisplayString(verbose) + u", " +
         m_upper.GetDumpDisplayString(verbose) + u")";
}
