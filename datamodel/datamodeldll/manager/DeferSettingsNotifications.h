// DeferSettingsNotifications: the scope that holds back the announcements of a settings object
// until the last such scope on it closes.
#pragma once

class SettingsNotificationManager;

/// While one is open on a settings object, its announcements wait; closing the last one posts the
/// flush notification through which the settings object releases them. Takes any settings object
/// (every `Settings` is a notification manager).
class DeferSettingsNotifications {
 public:
  /// Opens one level; the first deferral ever opened on the object registers it for the flush.
  explicit DeferSettingsNotifications(SettingsNotificationManager& settings);
  /// Closes every level held.
  ~DeferSettingsNotifications();
  DeferSettingsNotifications(DeferSettingsNotifications const&) = delete;
  DeferSettingsNotifications& operator=(DeferSettingsNotifications const&) = delete;

  unsigned int GetLevels() const { return m_uiLevels; }

 private:
  SettingsNotificationManager& m_settings;
  unsigned int m_uiLevels;
};
