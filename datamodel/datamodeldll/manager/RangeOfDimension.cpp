// RangeOfDimension: ordering, comparison, intersection and the dump text of length ranges.
#include "RangeOfDimension.h"

#include <utility>

#include "TalmoUtilities.h"

namespace {

// Bounds are compared in whole thousandths of a millimetre, rounding half away from zero.
constexpr unsigned int kDecimals = 0;
constexpr double kRoundingThreshold = 0.499999;

}  // namespace

RangeOfDimension::RangeOfDimension()
    : m_lower(Number(0), Dimension::MMs), m_upper(Number(0), Dimension::MMs) {}

RangeOfDimension::RangeOfDimension(Dimension const& first, Dimension const& second) : m_lower(first), m_upper(second) {
  MakeValid();
}

void RangeOfDimension::SetValue(Dimension const& first, Dimension const& second) {
  m_lower = first;
  m_upper = second;
  MakeValid();
}

bool RangeOfDimension::AreBoundsEquivalent(Dimension const& a, Dimension const& b) {
  return Dimension::IsEquivalent(a, b, Dimension::ThousandthsOfMMs, kDecimals, kRoundingThreshold);
}

bool RangeOfDimension::operator==(RangeOfDimension const& other) const {
  return AreBoundsEquivalent(m_lower, other.m_lower) && AreBoundsEquivalent(m_upper, other.m_upper);
}

bool RangeOfDimension::operator<(RangeOfDimension const& other) const {
  if (AreBoundsEquivalent(m_lower, other.m_lower)) return m_upper < other.m_upper;
  return m_lower < other.m_lower;
}

bool RangeOfDimension::IsInRange(Dimension const& length) const {
  bool const aboveLower = AreBoundsEquivalent(length, m_lower) || length > m_lower;
  bool const belowUpper = AreBoundsEquivalent(length, m_upper) || length < m_upper;
  return aboveLower && belowUpper;
}

DataModelIds::RangeCompareEnum RangeOfDimension::Compare(RangeOfDimension const& other) const {
  bool const lowerEqual = AreBoundsEquivalent(m_lower, other.m_lower);
  bool const upperEqual = AreBoundsEquivalent(m_upper, other.m_upper);
  if (lowerEqual && upperEqual) return DataModelIds::RANGE_COMPARE_EQUAL;
  bool const upperAtOrAbove = upperEqual || m_upper > other.m_upper;
  if (lowerEqual || m_lower < other.m_lower) {
    return upperAtOrAbove ? DataModelIds::RANGE_COMPARE_CONTAINS : DataModelIds::RANGE_COMPARE_REACHES_LOWER;
  }
  if (m_lower > other.m_lower) {
    return upperAtOrAbove && !upperEqual ? DataModelIds::RANGE_COMPARE_REACHES_HIGHER
                                         : DataModelIds::RANGE_COMPARE_INSIDE;
  }
  return DataModelIds::RANGE_COMPARE_NOT_ORDERED;
}

RangeOfDimension RangeOfDimension::Intersect(RangeOfDimension const& other) const {
  if (Compare(other) == DataModelIds::RANGE_COMPARE_NOT_ORDERED) return RangeOfDimension();
  Dimension const& lower = m_lower > other.m_lower ? m_lower : other.m_lower;
  Dimension const& upper = m_upper < other.m_upper ? m_upper : other.m_upper;
  return RangeOfDimension(lower, upper);
}

CXString RangeOfDimension::GetDumpDisplayString(bool) const {
  CXString const lower = m_lower.GetDumpDisplayString(false);
  CXString const upper = m_upper.GetDumpDisplayString(false);
  return TalmoUtilities::SafeFormatString(u"(%s, %s)", static_cast<LPCWSTR>(lower), static_cast<LPCWSTR>(upper));
}

void RangeOfDimension::MakeValid() {
  if (m_upper < m_lower) std::swap(m_lower, m_upper);
}
