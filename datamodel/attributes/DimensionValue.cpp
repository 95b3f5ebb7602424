// DimensionValue: the setter and the dimension text rule.
#include "DimensionValue.h"

namespace {

constexpr double kRoundingOffset = 0.499999;

}  // namespace

void DimensionValue::SetDimension(Dimension const& length) {
  BeginChange();
  m_dimension = length;
  SetIsSpecified(true);
  EndChange();
}

CXString DimensionValue::GetDimensionCpssString(Dimension const& length) {
  return length.GetStringValue(Dimension::HundredthsOfMMs, 0, kRoundingOffset, false, true);
}
