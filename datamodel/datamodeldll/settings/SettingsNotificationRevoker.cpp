// SettingsNotificationRevoker: withdraws staged notifications path by path.
#include "SettingsNotificationRevoker.h"

#include "FeatureChangeObserverManager.h"
#include "SettingsNotificationManager.h"

void SettingsNotificationRevoker::operator()(SharedPath const& path) const {
  FeatureChangeObserverManager* manager = m_settings.GetFeatureChangeObserverManager();
  if (manager) manager->RevokeNotification(m_settings.GetSettingsInstanceId(), *path.Get(), m_change);
}
