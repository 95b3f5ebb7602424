// RangeCapability: the capability view of an integer or integer-range feature: its allowed
// ranges, at least one (the integer range, else the full integer range).
#pragma once

#include <vector>

#include "CapabilitiesNode.h"
#include "RangeOfInteger.h"

class Dimension;

class RangeCapability : public CapabilitiesNode {
 public:
  RangeCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                  CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo);
  ~RangeCapability() override;

  CapabilityEnum GetCapabilityType() const override { return CAPABILITY_RANGE; }

  unsigned int GetNumberOfValues() const { return static_cast<unsigned int>(m_ranges.size()); }
  /// ExceptionIndexOutOfBounds for an index at or past the count.
  RangeOfInteger GetRangeValueByIndex(unsigned int index) const;
  /// The first range.
  void GetRangeValues(int& lower, int& upper) const;
  /// The smallest lower bound and the largest upper bound of all ranges.
  RangeOfInteger GetLargestAndSmallestRangeValues() const;
  /// The first range, its bounds in thousandths of a millimetre.
  void GetDimensionRangeValues(Dimension& lower, Dimension& upper) const;
  /// The range at `index` in thousandths of a millimetre; ExceptionIndexOutOfBounds past the count.
  void GetDimensionRangeValuesByIndex(Dimension& lower, Dimension& upper, unsigned int index) const;

  /// What GetLargestAndSmallestRangeValues() of the view of `feature` answers, without the
  /// view's other parts (the default reads of unset integers need only this).
  static RangeOfInteger GetLargestAndSmallestRangeValues(FeatureIdWithContext const& feature,
                                                         CapabilitiesManager const& capabilities);

 private:
  /// The allowed ranges of `feature`: its list of ranges, else its integer range as the one range.
  static std::vector<RangeOfInteger> ReadRanges(FeatureIdWithContext const& feature,
                                                CapabilitiesManager const& capabilities);
  static RangeOfInteger Span(std::vector<RangeOfInteger> const& ranges);

  std::vector<RangeOfInteger> m_ranges;
};
