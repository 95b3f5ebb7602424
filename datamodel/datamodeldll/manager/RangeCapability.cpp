// RangeCapability: the allowed ranges of the path, or its integer range as the one range.
#include "RangeCapability.h"

#include <algorithm>
#include <limits>

#include "CapabilitiesManager.h"
#include "CapabilityIndexCheck.h"
#include "Dimension.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\rangecapability";
constexpr int kGetRangeValueByIndexLine = 88;
constexpr int kGetDimensionRangeValuesByIndexLine = 201;

Dimension Thousandths(int value) { return Dimension(Number(value), Dimension::ThousandthsOfMMs); }

}  // namespace

RangeCapability::RangeCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                                 CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo) {
  capabilities.GetListOfRanges(GetFeatureIdWithContextRef(), m_ranges);
  if (!m_ranges.empty()) return;
  int min = std::numeric_limits<int>::min();
  int max = std::numeric_limits<int>::max();
  capabilities.GetIntegerRange(GetFeatureIdWithContextRef(), min, max);
  m_ranges.emplace_back(min, max);
}

RangeCapability::~RangeCapability() = default;

RangeOfInteger RangeCapability::GetRangeValueByIndex(unsigned int index) const {
  CapabilityIndexCheck::Check(index, m_ranges.size(), kSourceFile, kGetRangeValueByIndexLine,
                              u"RangeCapability::GetRangeValueByIndex");
  return m_ranges[index];
}

void RangeCapability::GetRangeValues(int& lower, int& upper) const {
  lower = m_ranges.front().GetLowerBound();
  upper = m_ranges.front().GetUpperBound();
}

RangeOfInteger RangeCapability::GetLargestAndSmallestRangeValues() const {
  int lower = m_ranges.front().GetLowerBound();
  int upper = m_ranges.front().GetUpperBound();
  for (RangeOfInteger const& range : m_ranges) {
    lower = std::min(lower, range.GetLowerBound());
    upper = std::max(upper, range.GetUpperBound());
  }
  return RangeOfInteger(lower, upper);
}

void RangeCapability::GetDimensionRangeValues(Dimension& lower, Dimension& upper) const {
  lower = Thousandths(m_ranges.front().GetLowerBound());
  upper = Thousandths(m_ranges.front().GetUpperBound());
}

void RangeCapability::GetDimensionRangeValuesByIndex(Dimension& lower, Dimension& upper, unsigned int index) const {
  CapabilityIndexCheck::Check(index, m_ranges.size(), kSourceFile, kGetDimensionRangeValuesByIndexLine,
                              u"RangeCapability::GetDimensionRangeValuesByIndex");
  lower = Thousandths(m_ranges[index].GetLowerBound());
  upper = Thousandths(m_ranges[index].GetUpperBound());
}
