// RangeOfDimensionCapability: the dimension range of the path.
#include "RangeOfDimensionCapability.h"

#include "CapabilitiesManager.h"

RangeOfDimensionCapability::RangeOfDimensionCapability(FeatureIdWithContext const& feature,
                                                       FeaturePolicies const& policies,
                                                       CapabilitiesManager const& capabilities,
                                                       IStateInfoManager const* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo) {
  capabilities.GetDimensionRange(GetFeatureIdWithContextRef(), m_lower, m_upper);
}

RangeOfDimensionCapability::~RangeOfDimensionCapability() = default;
