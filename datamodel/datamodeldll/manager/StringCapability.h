// StringCapability: the capability view of a string feature: its allowed characters and the
// bounds of its length.
#pragma once

#include "CapabilitiesNode.h"
#include "CXString.h"

class StringCapability : public CapabilitiesNode {
 public:
  /// Lengths 0 to 1024 unless the path's integer range says otherwise.
  StringCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                   CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo);
  ~StringCapability() override;

  CapabilityEnum GetCapabilityType() const override { return CAPABILITY_STRING; }
  CXString GetSupportedCharacters() const { return m_sSupportedCharacters; }
  int GetMinCharacters() const { return m_iMinCharacters; }
  int GetMaxCharacters() const { return m_iMaxCharacters; }

 private:
  CXString m_sSupportedCharacters;
  int m_iMinCharacters = 0;
  int m_iMaxCharacters = 1024;
};
