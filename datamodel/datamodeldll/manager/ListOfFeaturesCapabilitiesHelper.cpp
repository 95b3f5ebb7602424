// ListOfFeaturesCapabilitiesHelper: evaluation through the settings' list-of-features reference
// and the narrowing copy of required and user-definable lists.
#include "ListOfFeaturesCapabilitiesHelper.h"

#include "CapabilitiesManager.h"
#include "CapabilityIdWithContext.h"
#include "FeatureIdWithContext.h"
#include "ListOfFeaturesSettingsReference.h"
#include "Settings.h"

int ListOfFeaturesCapabilitiesHelper::Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) {
  int state = Settings::SETTING_NOT_FOUND;
  *m_pResult = capabilitySettings.GetListOfFeaturesSettingsReference(capability, state);
  return state;
}

std::unique_ptr<SettingIdWithContext> ListOfFeaturesCapabilitiesHelper::GetParentCapability(
    SettingIdWithContext const& capability) const {
  if (capability.GetSetting().GetFeatureEnum() == FeatureId::kJobFeature) return nullptr;
  if (std::unique_ptr<SettingIdWithContext> parent = capability.GetCopyWithoutFirstParentSettingId()) return parent;
  return std::make_unique<CapabilityIdWithContext>(FeatureIdWithContext(), m_eType);
}

void ListOfFeaturesCapabilitiesHelper::CopyFound(Settings& capabilitySettings, SettingIdWithContext const& from,
                                                 SettingIdWithContext const& to, FeatureIdWithContext const& askedFeature) {
  if (m_eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES) {
    capabilitySettings.CopySettingValue(from, to);
    Evaluate(capabilitySettings, to);
    return;
  }
  const SharedFeatureIdIndexedSets supported = m_pCapabilities->GetSupportedFeatureSets(askedFeature);
  if (supported.AreAllEmpty()) return;
  SharedFeatureIdSet kept = m_pResult->GetAsSharedFeatureIdIndexedSets().GetIntersection(supported);
  // Nothing of the inherited list applies here: the answer is empty, and nothing is stored, since
  // an empty list is never saved and a model built from its saved state would differ.
  if (kept.GetSetRef().empty()) {
    *m_pResult = ListOfFeaturesSettingsReference(capabilitySettings, to);
    return;
  }
  capabilitySettings.SetListOfFeatures(to, kept.GetSetRef(), false, nullptr);
  Evaluate(capabilitySettings, to);
}
