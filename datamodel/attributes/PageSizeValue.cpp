// PageSizeValue: the texts of a page size. Assign brackets its copy like every other value, so
// that an open transaction records the earlier size and undo restores it.
#include "PageSizeValue.h"

#include "DimensionValue.h"

namespace {

constexpr double kRoundingOffset = 0.499999;

/// A length in millimetres with two decimals kept, for the dump.
CXString Millimetres(Dimension const& length) {
  return length.GetStringValue(Dimension::MMs, 2, kRoundingOffset, false, true);
}

}  // namespace

PageSizeValue::PageSizeValue()
    : TypedAttributeValue(false), m_first(Number(0.0), Dimension::Inches), m_second(Number(0.0), Dimension::Inches) {}

CXString PageSizeValue::GetAsCpssString() const {
  return DimensionValue::GetDimensionCpssString(m_first) + u"x" + DimensionValue::GetDimensionCpssString(m_second);
}

CXString PageSizeValue::GetDumpDisplayString(bool) const {
  return AttributeValue::GetDumpDisplayString(false) + u": (" + Millimetres(m_first) + u"," + Millimetres(m_second) +
         u") in millimeters";
}
