// SettingsNotificationManager: pending, deferred and renumbered announcements of one settings
// instance.
#include "SettingsNotificationManager.h"

#include <memory>
#include <optional>
#include <set>

#include "BasicExecutionContext.h"
#include "EventObserverManager.h"
#include "EventWithFeatureNotification.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeNotification.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "InlineVector.h"
#include "NotificationBundle.h"
#include "SettingsNotificationRemover.h"
#include "SettingsNotificationReorderer.h"
#include "SettingsNotificationRevoker.h"

namespace {

// The source line the flush's execution context names (context 31636).
constexpr int kFlushContextLine = 622;

// The list-item events carry the list's feature path; a capability path sends none.
FeatureIdWithContext const* AsFeaturePath(SettingIdWithContext const& path) {
  if (path.GetPathKind() != AttributeId::AIE_FEATUREID) return nullptr;
  return dynamic_cast<FeatureIdWithContext const*>(&path);
}

}  // namespace

SettingsNotificationManager::SettingsNotificationManager(SettingsInstanceId const& instance,
                                                         FeatureChangeObserverManager* observerManager,
                                                         EventObserverManager* eventManager)
    : m_instance(instance), m_pObserverManager(observerManager), m_pEventManager(eventManager) {}

SettingsNotificationManager::SettingsNotificationManager(SettingsNotificationManager const& other)
    : IObserver(other),
      m_instance(other.m_instance),
      m_pObserverManager(other.m_pObserverManager),
      m_pEventManager(other.m_pEventManager),
      m_bPassWhileHeld(other.m_bPassWhileHeld) {
  // New sets over the same path objects, so that the copy too sees when a pending announcement
  // has been delivered.
  for (auto const& [change, paths] : other.m_sentNotifications) m_sentNotifications[change].InsertSettings(paths);
}

SettingsNotificationManager::~SettingsNotificationManager() {
  m_sentNotifications.clear();
  m_deferredNotifications.clear();
}

bool SettingsNotificationManager::HasObservers() const {
  return m_pObserverManager && m_pObserverManager->HasObservers();
}

bool SettingsNotificationManager::IsNotificationGateOpen() const { return m_uiDisableCount == 0 && HasObservers(); }

void SettingsNotificationManager::NotifyObserversOfPathChange(SettingIdWithContext const& path,
                                                              FeatureChangeId change) {
  if (!IsNotificationGateOpen()) return;
  // One path needs no set of its own: its copy, with item ids given to its lists of values.
  std::vector<SharedPath> announced{CopyWithItemIds(path)};
  Announce(announced, true, change);
}

void SettingsNotificationManager::NotifyObserversOfChange(SetOfSettingIds const& paths, FeatureChangeId change) {
  if (!IsNotificationGateOpen() || paths.IsEmpty()) return;
  AddSettingsNotification(paths, change, false);
}

void SettingsNotificationManager::NotifyObserversOfChanges(SetOfSettingIds const& paths,
                                                          std::initializer_list<FeatureChangeId> changes) {
  if (paths.IsEmpty()) return;
  // The set's own objects, read once: each kind copies only the paths that reach a registration.
  std::vector<SharedPath> members;
  std::optional<bool> needsItemIds;
  for (FeatureChangeId const change : changes) {
    if (!IsNotificationGateOpen()) continue;
    if (!needsItemIds) needsItemIds = paths.NeedsParentListOfValuesItemIds();
    if (*needsItemIds || m_uiDeferralCount > 0) {
      AddSettingsNotification(paths, change, false);
      continue;
    }
    if (members.empty()) paths.PopulateVector(members);
    Announce(members, false, change);
  }
}

void SettingsNotificationManager::AddSettingsNotification(SetOfSettingIds const& paths, FeatureChangeId change,
                                                          bool keepItemIds) {
  if (!IsNotificationGateOpen()) return;
  // The paths, distinct as the set's members are. Giving item ids can make two paths one, so
  // only then do they go through a set of their own, as copies; deferred paths are copies too.
  // Otherwise they stay the caller's objects until an announcement is staged (below).
  std::vector<SharedPath> announced;
  bool owned = true;
  if (!keepItemIds && paths.NeedsParentListOfValuesItemIds()) {
    SetOfSettingIds copy;
    copy.InsertCopyOfSettings(paths);
    copy.EnsureParentListOfValuesHaveItemIds();
    copy.PopulateVector(announced);
  } else if (m_uiDeferralCount > 0) {
    paths.PopulateVectorWithCopies(announced);
  } else {
    paths.PopulateVector(announced);
    owned = false;
  }
  Announce(announced, owned, change);
}

void SettingsNotificationManager::Announce(std::vector<SharedPath>& announced, bool owned, FeatureChangeId change) {
  if (m_uiDeferralCount > 0) {
    GetNotificationSet(m_deferredNotifications, change).InsertSettings(announced);
    return;
  }
  SetOfSettingIds& sent = GetNotificationSet(m_sentNotifications, change);
  sent.RemoveUnsharedIds();
  auto deferred = m_deferredNotifications.find(change);
  if (deferred != m_deferredNotifications.end() && !deferred->second.IsEmpty())
    deferred->second.RemoveSettingsIfInThisSet(announced);

  // Only what reaches a registration is announced. Its path becomes a copy of ours in the sent
  // set, or the very object already pending there, shared with the staged notification: the
  // use count then tells whether it is still pending. An announcement that reaches no
  // registration would be delivered to nobody; its path would leave the sent set at the next
  // pruning, so it never enters it.
  // Paths not ours are copied as they are tracked, the copies kept aside in order, so that the
  // caller's vector can be announced again under another kind.
  std::vector<SharedPath> copies;
  SharedPath late;  // a copy tracked in the second walk
  auto track = [&](std::size_t index, SharedPath& copy) -> SharedPath& {
    SharedPath& path = owned ? announced[index] : (copy = announced[index].Get()->SharedClone());
    sent.InsertSettingAndSyncSource(path);
    return path;
  };
  std::uint64_t const generation = m_pObserverManager->GetRegistrationGeneration();
  InlineVector<bool, 8> reaches;  // a single path, the common case, needs no block
  reaches.resize(announced.size());
  for (std::size_t index = 0; index < announced.size(); ++index) {
    reaches[index] = m_pObserverManager->IsObserved(m_instance, announced[index], change);
    if (reaches[index]) track(index, owned ? late : copies.emplace_back());
  }
  std::size_t copied = 0;  // the next copy made above
  for (std::size_t index = 0; index < announced.size(); ++index) {
    SharedPath const* path = &announced[index];
    if (!reaches[index]) {
      // An observer served at once may have registered meanwhile, and for this path.
      if (m_pObserverManager->GetRegistrationGeneration() == generation ||
          !m_pObserverManager->IsObserved(m_instance, announced[index], change))
        continue;
      path = &track(index, late);
    } else if (!owned) {
      path = &copies[copied++];
    }
    m_pObserverManager->AddNotification(m_instance, *path, change);
  }
}

void SettingsNotificationManager::RevokeNotifications(SetOfSettingIds const& paths, FeatureChangeId change) {
  PruneDeliveredIds();
  RemoveFromMatchingSets(m_sentNotifications, paths, change);
  RemoveFromMatchingSets(m_deferredNotifications, paths, change);
  if (m_pObserverManager) paths.ForEach(SettingsNotificationRevoker(*this, change));
}

void SettingsNotificationManager::ListItemsDeleted(SettingIdWithContext const& listPath, ItemIdVector const& deleted,
                                                   std::uint32_t oldCount) {
  if (deleted.empty()) return;
  FeatureIdWithContext const* featurePath = AsFeaturePath(listPath);
  if (m_pEventManager && featurePath && m_instance.GetSettingsEnum() == DataModelIds::SETTINGS_CURRENT) {
    // The observers read the ids through the event's data; they get their own copy.
    ItemIdVector data(deleted);
    m_pEventManager->ProcessEventNotification(
        EventWithFeatureNotification(EventId(DataModelIds::EVENT_SETTINGS_LIST_ITEMS_DELETED), *featurePath, &data));
  }
  if (!IsNotificationGateOpen()) return;
  bool sentPending = PruneDeliveredIds();
  if (!sentPending && !HasPendingNotifications(m_deferredNotifications)) return;

  std::set<std::uint32_t> indices;
  for (ListOfValuesItemId const& item : deleted) indices.insert(item.GetItemIndex());
  // Every surviving item after the first deleted one moves down by the number deleted before it.
  ItemIdMap renumbering;
  std::uint32_t passed = 0;
  for (std::uint32_t index = *indices.begin(); index < oldCount; ++index) {
    if (indices.count(index)) {
      ++passed;
      continue;
    }
    renumbering[index] = index - passed;
  }
  SharedPath list = CopyWithItemIds(listPath);
  RemoveDeletedItemIds(m_sentNotifications, list, deleted, true);
  RemoveDeletedItemIds(m_deferredNotifications, list, deleted, false);
  RemapReorderedItemIds(list, renumbering, m_sentNotifications);
  RemapReorderedItemIds(list, renumbering, m_deferredNotifications);
}

void SettingsNotificationManager::NotifyObserversOfListChange(SettingIdWithContext const& listPath,
                                                              std::uint32_t count) {
  if (!IsNotificationGateOpen()) return;
  ItemIdVector all;
  all.reserve(count);
  for (std::uint32_t index = 0; index < count; ++index) all.emplace_back(index);
  ListItemsDeleted(listPath, all, count);
}

void SettingsNotificationManager::ListItemsReordered(SettingIdWithContext const& listPath,
                                                     ItemIdPairVector const& pairs) {
  FeatureIdWithContext const* featurePath = AsFeaturePath(listPath);
  if (m_pEventManager && featurePath) {
    ItemIdPairVector data(pairs);
    m_pEventManager->ProcessEventNotification(EventWithFeatureNotification(
        EventId(DataModelIds::EVENT_SETTINGS_LIST_ITEMS_REORDERED), *featurePath, &data));
  }
  if (!IsNotificationGateOpen() || pairs.empty()) return;
  bool sentPending = PruneDeliveredIds();
  if (!sentPending && !HasPendingNotifications(m_deferredNotifications)) return;
  ItemIdMap moves;
  for (auto const& [from, to] : pairs) moves[from.GetItemIndex()] = to.GetItemIndex();
  SharedPath list = CopyWithItemIds(listPath);
  RemapReorderedItemIds(list, moves, m_sentNotifications);
  RemapReorderedItemIds(list, moves, m_deferredNotifications);
}

bool SettingsNotificationManager::IsChangeDeferred(SettingIdWithContext const& path, FeatureChangeId change) const {
  auto entry = m_deferredNotifications.find(change);
  if (entry == m_deferredNotifications.end() || entry->second.IsEmpty()) return false;
  return entry->second.Contains(*CopyWithItemIds(path).Get());
}

bool SettingsNotificationManager::HasPendingNotifications(NotificationTable const& table) {
  for (auto const& entry : table)
    if (!entry.second.IsEmpty()) return true;
  return false;
}

void SettingsNotificationManager::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  NotificationBundleIterator iterator = bundle->GetIterator();
  while (iterator.MoreNotifications()) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&iterator.GetNext());
    if (!change || !(change->GetFeatureChangeId() == FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED)) ||
        m_uiDeferralCount > 0)
      continue;
    // Nothing deferred, nothing to send: no context is entered for a flush that sends nothing.
    if (!HasPendingNotifications(m_deferredNotifications)) continue;
    ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
        ECIE_SENDING_DEFERRED_NOTIFICATIONS_FROM_EARLIER_CHANGES, CXString(__FILE__),
        CXString(u"SettingsNotificationManager::ProcessNotification"), kFlushContextLine, false, CXString()));
    for (auto& [kind, paths] : m_deferredNotifications) {
      if (paths.IsEmpty()) continue;
      // Emptied first: an observer served at once may change these settings again meanwhile.
      SetOfSettingIds released;
      released.Swap(paths);
      AddSettingsNotification(released, kind, true);
    }
  }
}

SetOfSettingIds& SettingsNotificationManager::GetNotificationSet(NotificationTable& table, FeatureChangeId change) {
  return table[change];
}

bool SettingsNotificationManager::PruneDeliveredIds() {
  bool pending = false;
  for (auto& entry : m_sentNotifications) {
    entry.second.RemoveUnsharedIds();
    pending = pending || !entry.second.IsEmpty();
  }
  return pending;
}

void SettingsNotificationManager::RemoveFromMatchingSets(NotificationTable& table, SetOfSettingIds const& paths,
                                                         FeatureChangeId change) {
  for (auto& [kind, set] : table)
    // 22001 reaches every kind, 22013 every kind but 22014.
    if (!set.IsEmpty() && kind.IsEqualWithWildcards(change)) set.RemoveSettingsIfInThisSet(paths);
}

void SettingsNotificationManager::RemoveDeletedItemIds(NotificationTable& table, SharedPath const& listPath,
                                                       ItemIdVector const& deleted, bool revoke) {
  std::set<std::uint32_t> indices;
  for (ListOfValuesItemId const& item : deleted) indices.insert(item.GetItemIndex());
  for (auto& [kind, set] : table) {
    if (set.IsEmpty()) continue;
    set.ForEachConditionallyRemove(SettingsNotificationRemover(*this, kind, listPath, true, indices, revoke));
  }
}

void SettingsNotificationManager::RemapReorderedItemIds(SharedPath const& listPath, ItemIdMap const& map,
                                                        NotificationTable& table) {
  if (map.empty()) return;
  // Deferred paths were never staged: they are renumbered in place and wait for the flush, so
  // that nothing reaches an observer before the deferral ends.
  bool const staged = &table == &m_sentNotifications;
  for (auto& [kind, set] : table) {
    if (set.IsEmpty()) continue;
    SetOfSettingIds moved;
    set.ForEach(SettingsNotificationReorderer(*this, kind, listPath, map, staged), moved);
    set.InsertSettings(moved);
    if (!staged || moved.IsEmpty() || !m_pObserverManager) continue;
    std::vector<SharedPath> announced;
    moved.PopulateVector(announced);
    m_pObserverManager->AddNotification(m_instance, announced, kind);
  }
}

SettingsNotificationManager::SharedPath SettingsNotificationManager::CopyWithItemIds(SettingIdWithContext const& path) {
  SharedPath copy = path.SharedClone();
  copy->EnsureParentListOfValuesHaveItemIds();
  return copy;
}
