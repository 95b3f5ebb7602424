// SettingsNotificationReorderer: renumbers the item a pending path passes through in a list
// whose items moved.
#pragma once

#include <cstdint>
#include <map>

#include "FeatureChangeId.h"
#include "SettingIdWithContextOperator.h"

class SettingsNotificationManager;

/// For a path through an item of the list whose index is a key of the map: revokes its pending
/// notification when asked, replaces the caller's pointer by a path with the mapped index (the
/// object the notification holds stays as it was) and answers true. Otherwise false.
class SettingsNotificationReorderer : public SettingIdWithContextOperator {
 public:
  SettingsNotificationReorderer(SettingsNotificationManager const& settings, FeatureChangeId change,
                                SharedPath const& listPath, std::map<std::uint32_t, std::uint32_t> map, bool revoke);

  using SettingIdWithContextOperator::operator();
  bool operator()(SharedPath& path) const override;

 private:
  SettingsNotificationManager const& m_settings;
  FeatureChangeId m_change;
  SharedPath m_listPath;
  std::map<std::uint32_t, std::uint32_t> m_map;  // old item index to new
  bool m_bRevoke;
};
