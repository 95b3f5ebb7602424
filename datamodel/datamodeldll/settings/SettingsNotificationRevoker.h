// SettingsNotificationRevoker: withdraws the staged notification of each path it is applied to.
#pragma once

#include "FeatureChangeId.h"
#include "SettingIdWithContextOperator.h"

class SettingsNotificationManager;

/// Revokes (the settings' instance, the path, the kind) in the settings' observer manager.
class SettingsNotificationRevoker : public SettingIdWithContextOperator {
 public:
  SettingsNotificationRevoker(SettingsNotificationManager const& settings, FeatureChangeId change)
      : m_settings(settings), m_change(change) {}

  using SettingIdWithContextOperator::operator();
  void operator()(SharedPath const& path) const override;

 private:
  SettingsNotificationManager const& m_settings;
  FeatureChangeId m_change;
};
