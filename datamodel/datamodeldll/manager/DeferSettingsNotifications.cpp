// DeferSettingsNotifications: opening and closing a deferral of a settings object's announcements.
#include "DeferSettingsNotifications.h"

#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "SettingsNotificationManager.h"

namespace {

// The path of the flush notification: the settings object's own instance, feature 764.
FeatureChangeObserverManager::SharedPath FlushPath() {
  return FeatureChangeObserverManager::SharedPath(
      new FeatureIdWithContext(FeatureId(DataModelIds::FE_TLMD_SETTINGS_SEND_DEFERRED_NOTIFICATIONS)));
}

}  // namespace

DeferSettingsNotifications::DeferSettingsNotifications(SettingsNotificationManager& settings)
    : m_settings(settings), m_uiLevels(1) {
  ++m_settings.m_uiDeferralCount;
  if (m_settings.m_bFlushRegistration) return;
  m_settings.m_bFlushRegistration = true;
  if (FeatureChangeObserverManager* manager = m_settings.m_pObserverManager)
    manager->RegisterObserver(m_settings, m_settings.m_instance, FlushPath(),
                              DataModelIds::FEAT_CHANGE_VALUE_CHANGED,
                              DataModelIds::OBSERVER_PRIORITY_DEFERRED_SETTINGS_NOTIFICATIONS);
}

DeferSettingsNotifications::~DeferSettingsNotifications() {
  for (; m_uiLevels > 0; --m_uiLevels) {
    if (m_settings.m_uiDeferralCount == 0) continue;
    if (--m_settings.m_uiDeferralCount > 0 || !m_settings.HasDeferredNotifications()) continue;
    if (FeatureChangeObserverManager* manager = m_settings.m_pObserverManager)
      manager->AddNotification(m_settings.m_instance, FlushPath(), DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  }
}
