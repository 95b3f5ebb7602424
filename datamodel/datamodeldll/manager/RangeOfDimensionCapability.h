// RangeOfDimensionCapability: the capability view of a dimension or dimension-range feature:
// the bounds of its dimension range.
#pragma once

#include "CapabilitiesNode.h"
#include "Dimension.h"

class RangeOfDimensionCapability : public CapabilitiesNode {
 public:
  /// Bounds of empty lengths unless the path has a dimension range.
  RangeOfDimensionCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                             CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo);
  ~RangeOfDimensionCapability() override;

  CapabilityEnum GetCapabilityType() const override { return CAPABILITY_RANGE_OF_DIMENSION; }
  void GetRangeValues(Dimension& lower, Dimension& upper) const {
    lower = m_lower;
    upper = m_upper;
  }

 private:
  Dimension m_lower;
  Dimension m_upper;
};
