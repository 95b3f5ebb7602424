// SettingsNotificationManager: the bookkeeping between a settings instance and the feature-change
// observer manager: which announced paths are still pending, deferral of announcements, and the
// renumbering of pending list-item paths when list items are deleted or reordered.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "FeatureChangeId.h"
#include "IObserver.h"
#include "ListOfValuesItemId.h"
#include "SetOfSettingIds.h"
#include "SettingIdWithContext.h"
#include "SettingsInstanceId.h"
#include "SharedPtr.h"

class EventObserverManager;
class FeatureChangeObserverManager;
class INotification;

/// The base of every settings object's context. A path announced while its notification is
/// still undelivered is shared rather than announced twice; while a deferral is open,
/// announcements wait and are released by a flush notification once the last deferral closes.
class SettingsNotificationManager : public IObserver {
 public:
  using SharedPath = SetOfSettingIds::SharedPath;
  /// Paths per change kind, in kind order.
  using NotificationTable = std::map<FeatureChangeId, SetOfSettingIds>;
  using ItemIdVector = std::vector<ListOfValuesItemId>;
  using ItemIdPairVector = std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>;
  /// Old item index to new item index.
  using ItemIdMap = std::map<std::uint32_t, std::uint32_t>;

  /// Either manager may be null: no announcements, respectively no list-item events.
  SettingsNotificationManager(SettingsInstanceId const& instance, FeatureChangeObserverManager* observerManager,
                              EventObserverManager* eventManager);
  /// Takes the instance, the managers and the pending announcements; counts start at zero, the
  /// deferred table empty and the flush registration clear, so that the copy's own first
  /// deferral registers the copy (the original's registration never releases what the copy holds back).
  SettingsNotificationManager(SettingsNotificationManager const& other);
  SettingsNotificationManager& operator=(SettingsNotificationManager const&) = delete;
  ~SettingsNotificationManager() override;

  // ---- Announcing ----
  /// Announces one path under `change` when the gate is open.
  void NotifyObserversOfPathChange(SettingIdWithContext const& path, FeatureChangeId change);
  /// Announces a non-empty set under `change` when the gate is open.
  void NotifyObserversOfChange(SetOfSettingIds const& paths, FeatureChangeId change);
  /// The same under each of `changes` in turn; the set is read once for all of them.
  void NotifyObserversOfChanges(SetOfSettingIds const& paths, std::initializer_list<FeatureChangeId> changes);
  /// The common worker: records copies of the paths (with item ids given to their lists of values
  /// unless `keepItemIds`) and hands them to the observer manager, or defers them.
  void AddSettingsNotification(SetOfSettingIds const& paths, FeatureChangeId change, bool keepItemIds);
  /// Withdraws the pending and deferred announcements of the paths under kinds matching `change`.
  void RevokeNotifications(SetOfSettingIds const& paths, FeatureChangeId change);

  // ---- Lists ----
  /// Items of the list at `listPath` were deleted from a list of `oldCount` items: sends the
  /// deleted-items event (current settings only), drops pending paths below deleted items and
  /// renumbers those below later items.
  void ListItemsDeleted(SettingIdWithContext const& listPath, ItemIdVector const& deleted, std::uint32_t oldCount);
  /// Every item 0 to `count` - 1 of the list was deleted.
  void NotifyObserversOfListChange(SettingIdWithContext const& listPath, std::uint32_t count);
  /// Items of the list moved (old, new): sends the reordered-items event and renumbers pending paths.
  void ListItemsReordered(SettingIdWithContext const& listPath, ItemIdPairVector const& pairs);

  /// Lets go of the paths of announcements already delivered, which are otherwise kept until
  /// the next announcement of their kind; pending ones stay. For a model coming to rest.
  void ForgetDeliveredNotifications() { PruneDeliveredIds(); }

  // ---- Queries ----
  /// Whether the deferred set of exactly `change` holds `path` (its lists of values given item ids).
  bool IsChangeDeferred(SettingIdWithContext const& path, FeatureChangeId change) const;
  /// Whether any entry of the table holds a path.
  static bool HasPendingNotifications(NotificationTable const& table);
  /// Whether anything waits for the end of deferral.
  bool HasDeferredNotifications() const { return HasPendingNotifications(m_deferredNotifications); }
  /// Announcing is allowed: the observer manager has observers and no disabling scope is open.
  bool IsNotificationGateOpen() const;
  /// Whether the observer manager exists and has observers.
  bool HasObservers() const;

  SettingsInstanceId const& GetSettingsInstanceId() const { return m_instance; }
  FeatureChangeObserverManager* GetFeatureChangeObserverManager() const { return m_pObserverManager; }
  EventObserverManager* GetEventObserverManager() const { return m_pEventManager; }
  /// Number of open disabling scopes; nothing is announced while it is positive.
  unsigned int GetDisableCount() const { return m_uiDisableCount; }
  /// Number of open deferring scopes.
  unsigned int GetDeferralCount() const { return m_uiDeferralCount; }
  /// The flag a disabling scope clears when it opens and sets when the last one closes; the
  /// translators let changes of lists of collections through a hold while it is set.
  bool GetPassWhileHeldFlag() const { return m_bPassWhileHeld; }
  /// Whether this object has registered for its flush notification.
  bool IsRegisteredForFlush() const { return m_bFlushRegistration; }
  /// The paths announced and not yet seen delivered, per kind (a diagnostic and test view).
  NotificationTable const& GetSentNotifications() const { return m_sentNotifications; }
  NotificationTable const& GetDeferredNotifications() const { return m_deferredNotifications; }

  /// Releases the deferred announcements when the flush notification arrives.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

 protected:
  // ---- Table helpers ----
  /// The kind's set, inserting an empty one when the kind has none.
  static SetOfSettingIds& GetNotificationSet(NotificationTable& table, FeatureChangeId change);
  /// Drops delivered paths from every sent entry; whether any sent entry still holds paths.
  bool PruneDeliveredIds();
  /// Every entry of a kind matching `change` loses the paths of `paths`.
  static void RemoveFromMatchingSets(NotificationTable& table, SetOfSettingIds const& paths, FeatureChangeId change);
  /// Drops the paths below a deleted item of the list, revoking their notification when asked.
  void RemoveDeletedItemIds(NotificationTable& table, SharedPath const& listPath, ItemIdVector const& deleted,
                            bool revoke);
  /// Renumbers the paths below the list's items by `map` and announces them again.
  void RemapReorderedItemIds(SharedPath const& listPath, ItemIdMap const& map, NotificationTable& table);

 private:
  friend class DeferSettingsNotifications;
  friend class DisableSettingsNotifications;

  /// A copy of `path` whose lists of values all carry an item id.
  static SharedPath CopyWithItemIds(SettingIdWithContext const& path);
  /// Defers the distinct paths, or stages the announcements that reach a registration; `owned`
  /// tells that the paths are copies of ours, else they are copied where they are kept and the
  /// vector is left as it was.
  void Announce(std::vector<SharedPath>& announced, bool owned, FeatureChangeId change);

  SettingsInstanceId m_instance;
  FeatureChangeObserverManager* m_pObserverManager;
  EventObserverManager* m_pEventManager;
  unsigned int m_uiDisableCount = 0;
  NotificationTable m_sentNotifications;
  bool m_bFlushRegistration = false;
  unsigned int m_uiDeferralCount = 0;
  NotificationTable m_deferredNotifications;
  bool m_bPassWhileHeld = false;
};
