// ResolutionCapability: the supported resolutions of the path.
#include "ResolutionCapability.h"

#include "CapabilitiesManager.h"
#include "CapabilityIndexCheck.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\resolutioncapability";
constexpr int kGetResolutionByIndexLine = 67;

}  // namespace

ResolutionCapability::ResolutionCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                                           CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo) {
  capabilities.GetSupportedResolutions(GetFeatureIdWithContextRef(), m_resolutions);
}

ResolutionCapability::~ResolutionCapability() = default;

Resolution ResolutionCapability::GetResolutionByIndex(unsigned int index) const {
  CapabilityIndexCheck::Check(index, m_resolutions.size(), kSourceFile, kGetResolutionByIndexLine,
                              u"ResolutionCapability::GetResolutionByIndex");
  return m_resolutions[index];
}
