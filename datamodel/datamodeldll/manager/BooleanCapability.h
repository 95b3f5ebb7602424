// BooleanCapability: the capability view of a boolean feature; it has nothing beyond the
// required, read-only and interpreted states of every view.
#pragma once

#include "CapabilitiesNode.h"

class BooleanCapability : public CapabilitiesNode {
 public:
  BooleanCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                    CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo)
      : CapabilitiesNode(feature, policies, capabilities, stateInfo) {}
  ~BooleanCapability() override;

  CapabilityEnum GetCapabilityType() const override { return CAPABILITY_BOOLEAN; }
};
