// SupportedFeatureNotificationManager: announces the settings that become relevant when a
// managed parent is created or specified. Only the operations that the settings tree and the
// translators call are here, and they do nothing yet: until the data model attaches a manager,
// no settings instance has one.
#pragma once

class AttributeFilter;
class FeatureIdWithContext;
class ListValue;
class SetOfSettingIds;
class SettingIdWithContext;
class SettingsContext;

class SupportedFeatureNotificationManager {
 public:
  SupportedFeatureNotificationManager() = default;
  SupportedFeatureNotificationManager(SupportedFeatureNotificationManager const&) = delete;
  SupportedFeatureNotificationManager& operator=(SupportedFeatureNotificationManager const&) = delete;
  virtual ~SupportedFeatureNotificationManager() = default;

  /// Enters import mode for `settings` around an import with `filter`.
  virtual void RegisterForParentChanges(SettingsContext& settings, AttributeFilter const& filter);
  /// Leaves import mode.
  virtual void UnregisterForParentChanges(SettingsContext& settings, AttributeFilter const& filter);
  /// The supported features of `context` changed: `added` and `removed` name them.
  virtual void SupportedFeaturesHaveChanged(FeatureIdWithContext const& context, SetOfSettingIds const& added,
                                            SetOfSettingIds const& removed);
  /// Handles the list at `path` as a newly created or specified parent: may add paths to
  /// `valueChanged`; `handled` tells whether it took the path over.
  virtual void ProcessParentListChanges(SettingIdWithContext const& path, bool specified, ListValue const& list,
                                        AttributeFilter const& filter, SetOfSettingIds& valueChanged, bool& handled);
};
