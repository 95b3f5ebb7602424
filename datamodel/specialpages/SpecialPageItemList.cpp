// SpecialPageItemList: registration, rebuilds from the settings, and the search and merge of
// duplicate items.
#include "SpecialPageItemList.h"

#include <map>

#include "DataModelIds.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "ListOfValuesItemId.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "ExceptionClasses.h"

// Mirrors one list feature of a settings object as items and keeps the two in step. A value change
// of the list feature reaches ProcessNotification, which has ReinitializeFromSettings empty the
// list and call the derived class's hooks once for each settings index. The upgrade path runs the
// other way: it builds items only as helpers, changes the settings list through them and drops
// them again. Registration is guarded by one flag, so register and unregister calls may be
// repeated.
SpecialPageItemList::SpecialPageItemList(FeatureServices& featureServices, Settings& settings)
    : m_featureServices(featureServices), m_settings(settings), m_settingsInstanceId(&settings.GetSettingsInstanceId()) {}

SpecialPageItemList::~SpecialPageItemList() = default;

void SpecialPageItemList::RegisterForChangeNotifications() {
  if (m_registered) return;
  m_featureServices.RegisterObserver(*this, *m_settingsInstanceId, GetRootFeatureIdWithContext(),
                                     FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                     DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
  m_registered = true;
}

void SpecialPageItemList::UnregisterForChangeNotifications() {
  if (!m_registered) return;
  // The arguments repeat those of the registration one for one; a change to either call has to be
  // made in both.
  m_featureServices.UnregisterObserver(*this, *m_settingsInstanceId, GetRootFeatureIdWithContext(),
                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                       DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
  m_registered = false;
}

void SpecialPageItemList::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (bundle == nullptr) return;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    // One observer may see changes of several settings instances, so the instance is compared
    // before the path.
    if (change == nullptr || !(change->GetSettingsInstanceId() == *m_settingsInstanceId)) continue;
    if (change->GetSettingIdWithContext().IsEqual(GetRootFeatureIdWithContext())) ReinitializeFromSettings();
  }
}

void SpecialPageItemList::ReinitializeFromSettings() {
  // Emptying comes before the check, so a list feature that is no longer specified leaves no stale
  // items; FinishRebuild is not reached in that case.
  RemoveAllListItems();
  FeatureIdWithContext const& root = GetRootFeatureIdWithContext();
  if (!m_settings.IsSettingSpecified(root)) return;
  unsigned int const count = m_settings.GetListValueCount(root);
  for (std::uint32_t i = 0; i < count; ++i) CreateAndAddSpecialPageItemFromSettings(i);
  FinishRebuild();
}

// Takes the lowest open index as the first of a group and compares it with the remaining ones. For
// items A, B, A, B, C the result is -1, -1, 0, 1, -1.
void SpecialPageItemList::IdentifyDuplicateItems(std::vector<std::int32_t>& result) const {
  result.clear();
  FeatureIdWithContext const& root = GetRootFeatureIdWithContext();
  if (!m_settings.IsSettingSpecified(root)) return;
  unsigned int const n = m_settings.GetListValueCount(root);
  if (n == 0) return;
  result.assign(n, -1);
  if (n == 1) return;
  std::vector<std::uint32_t> work;
  for (std::uint32_t i = 0; i < n; ++i) work.push_back(i);
  FeaturesToIgnore const& ignored = GetFeaturesToIgnoreWhenComparing();
  FeatureId const& list = GetRootFeatureId();
  while (!work.empty()) {
    std::uint32_t const a = work.front();
    work.erase(work.begin());
    FeatureIdWithContext const first(list, ListOfValuesItemId(a));
    for (auto b = work.begin(); b != work.end();) {
      if (m_settings.AreSettingValuesEqual(first, FeatureIdWithContext(list, ListOfValuesItemId(*b)), ignored)) {
        // A match leaves the work list, so it never starts a group itself: an entry other than -1
        // points to an item whose own entry is -1.
        result[*b] = static_cast<std::int32_t>(a);
        b = work.erase(b);
      } else {
        ++b;
      }
    }
  }
}

void SpecialPageItemList::UpgradeListDataInSettings() {
  RemoveAllListItems();
  FeatureIdWithContext const& root = GetRootFeatureIdWithContext();
  if (!m_settings.IsSettingSpecified(root) || m_settings.GetListValueCount(root) == 0) return;
  Settings::ItemIdVector refused;
  for (std::uint32_t i = 0, count = m_settings.GetListValueCount(root); i < count; ++i)
    if (!IsImportableItemInSettings(i)) refused.emplace_back(i);
  if (!refused.empty()) {
    // The refused indexes are collected before this single delete, since deleting inside the loop
    // would shift the ones still to be tested.
    m_settings.DeleteListItems(root, refused);
    if (m_settings.GetListValueCount(root) == 0) return;
  }
  std::vector<std::int32_t> duplicates;
  IdentifyDuplicateItems(duplicates);
  // Maps a settings index to a list position, as the two drift apart after a duplicate: with -1,
  // 0, -1, settings item 2 stands at position 1.
  std::map<std::uint32_t, std::int32_t> positions;
  Settings::ItemIdVector marked;
  for (std::uint32_t i = 0; i < duplicates.size(); ++i) {
    if (duplicates[i] == -1) {
      CreateAndAddSpecialPageItemFromSettings(i);
      positions[i] = static_cast<std::int32_t>(GetSize()) - 1;
      continue;
    }
    std::int32_t const position = positions[static_cast<std::uint32_t>(duplicates[i])];
    try {
      // A group whose first item could not be built has no position: the duplicate's pages
      // have nowhere to go, but it is still merged away.
      AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(i, static_cast<std::uint32_t>(position));
    } catch (ExceptionIndexOutOfBounds const&) {
    }
    marked.emplace_back(i);
    positions[i] = -1;
  }
  // Deleted only after the loop, so that the indexes in duplicates stay valid while location
  // features are handed over.
  if (!marked.empty()) m_settings.DeleteListItems(root, marked);
  RemoveAllListItems();
}
