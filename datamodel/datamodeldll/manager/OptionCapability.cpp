// OptionCapability: the supported values of the path paired with the states the constraints
// give them.
#include "OptionCapability.h"

#include <algorithm>

#include "CapabilitiesManager.h"
#include "CapabilityIndexCheck.h"
#include "IStateInfoManager.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\optioncapability";
constexpr int kGetOptionWithStateLine = 112;

}  // namespace

OptionCapability::OptionCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                                   CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo),
      m_bUserDefinedValuesAllowed(capabilities.IsFeatureUserDefinable(GetFeatureIdWithContextRef(), true)) {
  FeatureIdWithContext const& path = GetFeatureIdWithContextRef();
  std::vector<ValueId> values;
  capabilities.GetSupportedValues(path, values);
  if (stateInfo && path.GetFeatureId().GetUniqueSyntax() == AttributeValue::AVTE_OPTION) {
    std::vector<InterpretedState> states;
    stateInfo->GetValueStates(path, values, states, true, &m_sCombinedInfoButtonMessage, &m_sCombinedCbrButtonMessage);
    const std::size_t count = std::min(values.size(), states.size());
    m_options.reserve(count);
    for (std::size_t i = 0; i < count; ++i) m_options.emplace_back(values[i], states[i]);
    return;
  }
  m_options.reserve(values.size());
  for (ValueId const& value : values) m_options.emplace_back(value, InterpretedState());
}

OptionCapability::~OptionCapability() = default;

OptionWithState const& OptionCapability::GetOptionWithState(unsigned int index) const {
  CapabilityIndexCheck::Check(index, m_options.size(), kSourceFile, kGetOptionWithStateLine,
                              u"OptionCapability::GetOptionWithState");
  return m_options[index];
}

bool OptionCapability::ValueIsSupported(ValueId const& value) const {
  return std::any_of(m_options.begin(), m_options.end(), [&value](OptionWithState const& option) {
    return option.GetValueId().GetValueEnum() == value.GetValueEnum();
  });
}
