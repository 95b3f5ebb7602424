// DisableSettingsNotifications: the scope during which a settings object announces nothing.
#pragma once

class SettingsNotificationManager;

/// While one is open on a settings object, the object records no announcement; opening clears the
/// object's pass-while-held flag, closing the last one sets it.
class DisableSettingsNotifications {
 public:
  explicit DisableSettingsNotifications(SettingsNotificationManager& settings);
  /// Closes every level held.
  ~DisableSettingsNotifications();
  DisableSettingsNotifications(DisableSettingsNotifications const&) = delete;
  DisableSettingsNotifications& operator=(DisableSettingsNotifications const&) = delete;

  unsigned int GetLevels() const { return m_uiLevels; }

 private:
  SettingsNotificationManager& m_settings;
  unsigned int m_uiLevels;
};
