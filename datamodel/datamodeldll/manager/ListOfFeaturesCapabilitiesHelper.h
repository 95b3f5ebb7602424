// ListOfFeaturesCapabilitiesHelper: the capability helper of lists of features (supported,
// required and user-definable features). A required or user-definable list found further out is
// copied into the asked context only for the features that context supports.
#pragma once

#include "CapabilitiesHelper.h"

class CapabilitiesManager;
class ListOfFeaturesSettingsReference;

class ListOfFeaturesCapabilitiesHelper : public CapabilitiesHelper {
 public:
  /// `type` is 24004, 24007 or 24008; the result belongs to the caller.
  ListOfFeaturesCapabilitiesHelper(CapabilitiesManager const& capabilities, DataModelIds::CapabilityTypeEnum type,
                                   ListOfFeaturesSettingsReference& result)
      : m_pCapabilities(&capabilities), m_eType(type), m_pResult(&result) {}

  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return m_eType; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;
  /// None for the job's own list; the root list of the type once no parent setting is left.
  std::unique_ptr<SettingIdWithContext> GetParentCapability(SettingIdWithContext const& capability) const override;
  /// A supported-features list is copied as it is; a required or user-definable list is
  /// narrowed to the features the asked path supports, and not copied when it supports none.
  /// The result then refers to `to`.
  void CopyFound(Settings& capabilitySettings, SettingIdWithContext const& from, SettingIdWithContext const& to,
                 FeatureIdWithContext const& askedFeature) override;

 private:
  CapabilitiesManager const* m_pCapabilities;
  DataModelIds::CapabilityTypeEnum m_eType;
  ListOfFeaturesSettingsReference* m_pResult;
};
