// SupportedFeatureNotificationManager: makes sure that observers hear of settings that become
// relevant without being set. After population it announces every feature that is supported in
// a context but has no value there; when the supported features of a context change it
// announces the newly supported ones and withdraws pending announcements of the removed ones;
// when a managed parent (a list entry) is created or specified it announces every supported
// setting below it. Every announcement is a value change made under the settings' own rules.
#pragma once

#include <set>
#include <vector>

#include "IObserver.h"
#include "SettingsInstanceId.h"
#include "tlmwin/types.h"

class AttributeFilter;
class CapabilitiesManager;
class DataModelFeatureServices;
class FeatureIdWithContext;
class ListValue;
class SetOfSettingIds;
class SettingIdWithContext;
class Settings;
class SettingsContext;

class SupportedFeatureNotificationManager : public IObserver {
 public:
  /// Names the data model and its capabilities; owns neither.
  SupportedFeatureNotificationManager(DataModelFeatureServices& model, CapabilitiesManager& capabilities);
  SupportedFeatureNotificationManager(SupportedFeatureNotificationManager const&) = delete;
  SupportedFeatureNotificationManager& operator=(SupportedFeatureNotificationManager const&) = delete;
  ~SupportedFeatureNotificationManager() override;

  /// The current settings for SETTINGS_CURRENT, the active defaults for SETTINGS_DEFAULT, else null.
  Settings* GetSettingsForKind(SettingsInstanceId instance) const;
  /// Manages that instance from now on; the first manager the capabilities meet becomes theirs.
  void AddManagedSettingsInstance(SettingsInstanceId instance);
  std::vector<SettingsInstanceId> const& GetManagedSettingsInstances() const { return m_managed; }
  /// Announces the supported features that have no value in those settings.
  void PopulateFromSourceData(SettingsInstanceId instance);

  /// The supported features of `context` changed: `added` and `removed` name them.
  virtual void SupportedFeaturesHaveChanged(FeatureIdWithContext const& context, SetOfSettingIds const& added,
                                            SetOfSettingIds const& removed);
  /// Around an import with `filter` into `settings`: follows the parents the import creates or
  /// specifies. A filter that passes every setting needs no following.
  virtual void RegisterForParentChanges(SettingsContext& settings, AttributeFilter const& filter);
  virtual void UnregisterForParentChanges(SettingsContext& settings, AttributeFilter const& filter);
  bool IsRegisteredForParentChanges() const { return m_bRegistered; }

  /// Collects the created or specified managed context parents of a bundle per instance.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  /// Announces every supported setting below those parents of that instance.
  void ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(SettingsInstanceId instance,
                                                                    SetOfSettingIds const& paths);
  /// Adds to `valueChanged` every supported setting below the specified context parent at `path`
  /// that `filter` lets through (for each entry when the list is a list of values); `handled`
  /// tells whether the manager took the list over (true for a list of values).
  virtual void ProcessParentListChanges(SettingIdWithContext const& path, bool specified, ListValue const& list,
                                        AttributeFilter const& filter, SetOfSettingIds& valueChanged, bool& handled);

 private:
  void CollectUnsetSupportedFeatures(Settings& settings, FeatureIdWithContext const& context,
                                     FeatureIdWithContext const& path, ListValue& list, bool unspecified,
                                     SetOfSettingIds& unset) const;
  void CollectFeaturesOfListValue(Settings& settings, FeatureIdWithContext const& context,
                                  FeatureIdWithContext const& path, ListValue& list, bool unspecified,
                                  std::vector<LONG>& present, SetOfSettingIds& unset) const;
  void ExpandChangesOverListItems(FeatureIdWithContext const& context, Settings& settings, unsigned int levels,
                                  unsigned int level, SetOfSettingIds& added, SetOfSettingIds& removed) const;
  void RegisterOrUnregister(SettingsContext& settings, bool registering);

  DataModelFeatureServices& m_model;
  CapabilitiesManager& m_capabilities;
  std::vector<SettingsInstanceId> m_managed;
  bool m_bRegistered = false;
};
