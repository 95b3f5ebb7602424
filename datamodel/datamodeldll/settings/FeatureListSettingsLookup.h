// FeatureListSettingsLookup: how the feature-list cache reads a list-of-features setting from a
// settings tree; the settings tree answers it.
#pragma once

class AttributeValue;
class SettingIdWithContext;

/// The list value that holds a setting, looked up in a settings tree.
class FeatureListSettingsLookup {
 public:
  virtual ~FeatureListSettingsLookup() = default;
  /// The value of the setting at `path` (walking from the tree's root collection), or null
  /// when there is none.
  virtual AttributeValue const* FindListValue(SettingIdWithContext const& path) const = 0;

 protected:
  FeatureListSettingsLookup() = default;
  FeatureListSettingsLookup(FeatureListSettingsLookup const&) = default;
  FeatureListSettingsLookup& operator=(FeatureListSettingsLookup const&) = default;
};
