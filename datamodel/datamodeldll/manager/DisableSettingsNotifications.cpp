// DisableSettingsNotifications: opening and closing a hold on a settings object's announcements.
#include "DisableSettingsNotifications.h"

#include "SettingsNotificationManager.h"

DisableSettingsNotifications::DisableSettingsNotifications(SettingsNotificationManager& settings)
    : m_settings(settings), m_uiLevels(1) {
  ++m_settings.m_uiDisableCount;
  m_settings.m_bPassWhileHeld = false;
}

DisableSettingsNotifications::~DisableSettingsNotifications() {
  for (; m_uiLevels > 0; --m_uiLevels) {
    if (m_settings.m_uiDisableCount > 0) --m_settings.m_uiDisableCount;
    if (m_settings.m_uiDisableCount == 0) m_settings.m_bPassWhileHeld = true;
  }
}
