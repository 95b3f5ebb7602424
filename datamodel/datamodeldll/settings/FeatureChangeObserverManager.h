// FeatureChangeObserverManager: where every change of a setting in the data model is announced;
// observers register per settings instance, path and kind of change, and receive their bundles
// in priority order when the feature services call NotifyObservers.
#pragma once

#include <initializer_list>
#include <vector>

#include "FeatureChangeId.h"
#include "FeatureChangeRegistrationOperators.h"
#include "ObserverManagerWithNotificationBundling.h"
#include "SettingIdWithContext.h"
#include "SettingsInstanceId.h"
#include "SharedPtr.h"

class IObserver;

/// The bundling observer manager of feature changes, with the registration fan-out that turns
/// instance and kind wildcards on a concrete path into concrete, hashed registrations.
class FeatureChangeObserverManager : public ObserverManagerWithNotificationBundling {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  explicit FeatureChangeObserverManager(CXString const& name);
  ~FeatureChangeObserverManager() override;

  /// Registers `observer` for every change matching (instance, path, kind) at `priority`.
  void RegisterObserver(IObserver& observer, SettingsInstanceId settings, SharedPath const& path,
                        FeatureChangeId change, unsigned int priority);
  /// One (instance, kind) pair of a registration on a given path.
  struct InstanceAndKind {
    SettingsInstanceId settings;
    FeatureChangeId change;
  };
  /// RegisterObserver of the path for each pair in turn, the registrations sharing one reference
  /// to the observer instead of one each.
  void RegisterObserver(IObserver& observer, SharedPath const& path, std::initializer_list<InstanceAndKind> pairs,
                        unsigned int priority);
  /// Removes what RegisterObserver made with the same arguments.
  void UnregisterObserver(IObserver& observer, SettingsInstanceId settings, SharedPath const& path,
                          FeatureChangeId change, unsigned int priority);
  /// Applies `op` to every subject that a registration of (instance, path, kind) stands for.
  void ApplyRegistrationOperator(BaseFeatureChangeRegistrationOperator& op, IObserver& observer,
                                 SettingsInstanceId settings, SharedPath const& path, FeatureChangeId change,
                                 unsigned int priority);

  /// Whether an announcement of that change would reach any registration; an announcement
  /// that reaches none is delivered to nobody and need not be made.
  bool IsObserved(SettingsInstanceId settings, SharedPath const& path, FeatureChangeId change) const;

  using ObserverManagerWithNotificationBundling::AddNotification;
  /// Announces a change of `path` (shared, not copied).
  void AddNotification(SettingsInstanceId settings, SharedPath const& path, FeatureChangeId change);
  void AddNotification(SettingsInstanceId settings, std::vector<SharedPath> const& paths, FeatureChangeId change);
  /// Forwards to the framework unchanged.
  void AddNotification(Notification const& notification, IObserverSubject const& subject) override;
  /// Discards the staged notifications matching the old one, then stages the new one for the
  /// observers that lost one.
  void ReplaceNotification(SettingsInstanceId oldSettings, SettingIdWithContext const& oldPath,
                           FeatureChangeId oldChange, SettingsInstanceId newSettings,
                           SettingIdWithContext const& newPath, FeatureChangeId newChange);
  using ObserverManagerWithNotificationBundling::ReplaceNotification;
  /// Discards the staged notifications matching (with wildcards) the given change.
  void RevokeNotification(SettingsInstanceId settings, SettingIdWithContext const& path, FeatureChangeId change);
  using ObserverManagerWithNotificationBundling::RevokeNotification;

  void Dump(bool) const override {}

 private:
  /// ApplyRegistrationOperator through a reference to the observer already made.
  void ApplyWithReference(BaseFeatureChangeRegistrationOperator& op, SharedPtr<ObserverRef>& reference,
                          SettingsInstanceId settings, SharedPath const& path, FeatureChangeId change);
};
