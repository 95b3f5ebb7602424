// OptionCapability: the capability view of an option feature: its supported values in their
// stored order, each with its interpreted state, and whether the user may define values.
#pragma once

#include <vector>

#include "CapabilitiesNode.h"
#include "CXString.h"
#include "OptionWithState.h"

class OptionCapability : public CapabilitiesNode {
 public:
  OptionCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                   CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo);
  ~OptionCapability() override;

  CapabilityEnum GetCapabilityType() const override { return CAPABILITY_OPTION; }

  int GetNumberOfValues() const { return static_cast<int>(m_options.size()); }
  /// ExceptionIndexOutOfBounds for an index at or past the count.
  OptionWithState const& GetOptionWithState(unsigned int index) const;
  bool SupportsUserDefinedValues() const { return m_bUserDefinedValuesAllowed; }
  /// Whether an option has the value's enum; user-defined values do not count.
  bool ValueIsSupported(ValueId const& value) const;
  CXString const& GetCombinedOptionInfoButtonMsg() const { return m_sCombinedInfoButtonMessage; }
  CXString const& GetCombinedOptionCbrButtonMsg() const { return m_sCombinedCbrButtonMessage; }

 private:
  bool m_bUserDefinedValuesAllowed;
  std::vector<OptionWithState> m_options;
  CXString m_sCombinedInfoButtonMessage;
  CXString m_sCombinedCbrButtonMessage;
};
