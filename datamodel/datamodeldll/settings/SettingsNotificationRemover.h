// SettingsNotificationRemover: picks the pending paths that lie below deleted items of a list.
#pragma once

#include <cstdint>
#include <set>

#include "FeatureChangeId.h"
#include "SettingIdWithContextOperator.h"

class SettingsNotificationManager;

/// Answers true for a path that continues beyond the list path (with check-items: through one of
/// the deleted items), revoking its pending notification under the kind when asked.
class SettingsNotificationRemover : public SettingIdWithContextOperator {
 public:
  SettingsNotificationRemover(SettingsNotificationManager const& settings, FeatureChangeId change,
                              SharedPath const& listPath, bool checkItems, std::set<std::uint32_t> deleted,
                              bool revoke);

  using SettingIdWithContextOperator::operator();
  bool operator()(SharedPath& path) const override;

 private:
  SettingsNotificationManager const& m_settings;
  FeatureChangeId m_change;
  SharedPath m_listPath;
  bool m_bCheckItems;
  std::set<std::uint32_t> m_deleted;  // item indices
  bool m_bRevoke;
};
