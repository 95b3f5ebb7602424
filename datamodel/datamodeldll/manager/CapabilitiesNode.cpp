// CapabilitiesNode: the policy answers and interpreted states a capability view starts from.
#include "CapabilitiesNode.h"

#include "FeaturePolicies.h"
#include "IStateInfoManager.h"

CapabilitiesNode::CapabilitiesNode(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                                   CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo)
    : m_pFeature(feature.GetFeatureWithoutCpssContextSettings()),
      m_bRequired(policies.IsRequired(*m_pFeature)),
      m_bReadOnly(policies.IsReadOnly(*m_pFeature, false)),
      m_bUnknownFeature(policies.IsUnknownFeature(*m_pFeature)),
      m_bStateOnlyFeature(policies.IsStateOnlyFeature(*m_pFeature)) {
  if (!stateInfo) return;
  // A null answer leaves the state as it is without constraints.
  SharedPtr<InterpretedState> state = stateInfo->GetInterpretedState(*m_pFeature);
  if (state.Get()) m_interpretedState = *state.Get();
  SharedPtr<InterpretedState> unspecified = stateInfo->GetUnspecifiedInterpretedState(*m_pFeature);
  if (unspecified.Get()) m_unspecifiedInterpretedState = *unspecified.Get();
}

CapabilitiesNode::~CapabilitiesNode() = default;
