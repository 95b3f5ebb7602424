// SettingsNotificationReorderer: gives pending paths the new index of the item they pass through.
#include "SettingsNotificationReorderer.h"

#include <utility>

#include "FeatureChangeObserverManager.h"
#include "ListOfValuesItemId.h"
#include "SettingIdWithContextIndexChanger.h"
#include "SettingsNotificationManager.h"

SettingsNotificationReorderer::SettingsNotificationReorderer(SettingsNotificationManager const& settings,
                                                             FeatureChangeId change, SharedPath const& listPath,
                                                             std::map<std::uint32_t, std::uint32_t> map, bool revoke)
    : m_settings(settings), m_change(change), m_listPath(listPath), m_map(std::move(map)), m_bRevoke(revoke) {}

bool SettingsNotificationReorderer::operator()(SharedPath& path) const {
  bool matched = false;
  SettingIdWithContext::SharedAttributeId const* after = path->StartsWith(*m_listPath.Get(), matched);
  if (!after) return false;
  AttributeId const& element = *after->Get();
  if (element.GetAttributeIdType() != AttributeId::AIE_LISTOFVALUESITEMID) return false;
  auto mapped = m_map.find(static_cast<ListOfValuesItemId const&>(element).GetItemIndex());
  if (mapped == m_map.end()) return false;
  FeatureChangeObserverManager* manager = m_settings.GetFeatureChangeObserverManager();
  if (m_bRevoke && manager) manager->RevokeNotification(m_settings.GetSettingsInstanceId(), *path.Get(), m_change);
  // Copy on write: the staged notification keeps the object with the old index.
  return SettingIdWithContextIndexChanger(m_listPath, mapped->second)(path);
}
