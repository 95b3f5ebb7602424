// SupportedFeatureNotificationManager: the operations the settings tree and the translators call;
// none of them has work to do until the data model attaches a manager.
#include "SupportedFeatureNotificationManager.h"

void SupportedFeatureNotificationManager::RegisterForParentChanges(SettingsContext&, AttributeFilter const&) {}

void SupportedFeatureNotificationManager::UnregisterForParentChanges(SettingsContext&, AttributeFilter const&) {}

void SupportedFeatureNotificationManager::SupportedFeaturesHaveChanged(FeatureIdWithContext const&,
                                                                       SetOfSettingIds const&, SetOfSettingIds const&) {}

void SupportedFeatureNotificationManager::ProcessParentListChanges(SettingIdWithContext const&, bool,
                                                                   ListValue const&, AttributeFilter const&,
                                                                   SetOfSettingIds&, bool& handled) {
  handled = false;
}
