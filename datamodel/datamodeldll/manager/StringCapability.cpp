// StringCapability: the characters and the length range (the integer range) of the path.
#include "StringCapability.h"

#include "CapabilitiesManager.h"

StringCapability::StringCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                                   CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo),
      m_sSupportedCharacters(capabilities.GetSupportedCharacters(GetFeatureIdWithContextRef(), nullptr)) {
  capabilities.GetIntegerRange(GetFeatureIdWithContextRef(), m_iMinCharacters, m_iMaxCharacters);
}

StringCapability::~StringCapability() = default;
