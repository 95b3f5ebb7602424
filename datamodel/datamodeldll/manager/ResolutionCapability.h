// ResolutionCapability: the capability view of a resolution feature: its supported resolutions.
#pragma once

#include <vector>

#include "CapabilitiesNode.h"
#include "Resolution.h"

class ResolutionCapability : public CapabilitiesNode {
 public:
  ResolutionCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                       CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo);
  ~ResolutionCapability() override;

  CapabilityEnum GetCapabilityType() const override { return CAPABILITY_RESOLUTION; }

  unsigned int GetNumberOfValues() const { return static_cast<unsigned int>(m_resolutions.size()); }
  /// ExceptionIndexOutOfBounds for an index at or past the count.
  Resolution GetResolutionByIndex(unsigned int index) const;
  /// Replaces the caller's vector with a copy of the list.
  void GetResolutions(std::vector<Resolution>& resolutions) const { resolutions = m_resolutions; }

 private:
  std::vector<Resolution> m_resolutions;
};
