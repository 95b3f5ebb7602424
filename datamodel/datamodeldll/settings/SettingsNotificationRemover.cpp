// SettingsNotificationRemover: drops pending paths below deleted list items.
#include "SettingsNotificationRemover.h"

#include <utility>

#include "FeatureChangeObserverManager.h"
#include "ListOfValuesItemId.h"
#include "SettingsNotificationManager.h"

SettingsNotificationRemover::SettingsNotificationRemover(SettingsNotificationManager const& settings,
                                                         FeatureChangeId change, SharedPath const& listPath,
                                                         bool checkItems, std::set<std::uint32_t> deleted, bool revoke)
    : m_settings(settings),
      m_change(change),
      m_listPath(listPath),
      m_bCheckItems(checkItems),
      m_deleted(std::move(deleted)),
      m_bRevoke(revoke) {}

bool SettingsNotificationRemover::operator()(SharedPath& path) const {
  bool matched = false;
  SettingIdWithContext::SharedAttributeId const* after = path->StartsWith(*m_listPath.Get(), matched);
  if (!after) return false;
  if (m_bCheckItems) {
    AttributeId const& element = *after->Get();
    if (element.GetAttributeIdType() != AttributeId::AIE_LISTOFVALUESITEMID) return false;
    if (!m_deleted.count(static_cast<ListOfValuesItemId const&>(element).GetItemIndex())) return false;
  }
  FeatureChangeObserverManager* manager = m_settings.GetFeatureChangeObserverManager();
  if (m_bRevoke && manager) manager->RevokeNotification(m_settings.GetSettingsInstanceId(), *path.Get(), m_change);
  return true;
}
