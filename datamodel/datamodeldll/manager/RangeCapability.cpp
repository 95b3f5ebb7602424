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
    : CapabilitiesNode(feature, policies, capabilities, stateInfo),
      m_ranges(ReadRanges(GetFeatureIdWithContextRef(), capabilities)) {}

std::vector<RangeOfInteger> RangeCapability::ReadRanges(FeatureIdWithContext const& feature,
                                                        CapabilitiesManager const& capabilities) {
  std::vector<RangeOfInteger> ranges;
  capabilities.GetListOfRanges(feature, ranges);
  if (!ranges.empty()) return ranges;
  int min = std::numeric_limits<int>::min();
  int max = std::numeric_limits<int>::max();
  capabilities.GetIntegerRange(feature, min, max);
  ranges.emplace_back(min, max);
  return ranges;
}

RangeOfInteger RangeCapability::GetLargestAndSmallestRangeValues(FeatureIdWithContext const& feature,
                                                                 CapabilitiesManager const& capabilities) {
  return Span(ReadRanges(feature, capabilities));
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

RangeOfInteger RangeCapability::GetLargestAndSmallestRangeValues() const { return Span(m_ranges); }

RangeOfInteger RangeCapability::Span(std::vector<RangeOfInteger> const& ranges) {
  int lower = ranges.front().GetLowerBound();
  int upper = ranges.front().GetUpperBound();
  for (RangeOfInteger const& range : ranges) {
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
