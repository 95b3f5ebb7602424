// StatusFeatureManager: what the status features of a data model read: whether the current
// settings have been initialised, and the capabilities, defaults and current settings.
#pragma once

class CapabilitiesManager;
class DefaultSettings;
class Settings;

class StatusFeatureManager {
 public:
  bool currentSettingsInitialised = false;
  CapabilitiesManager* capabilities = nullptr;
  DefaultSettings* defaults = nullptr;
  Settings* currentSettings = nullptr;
};
