// RequiredFeatureHandler: keeps the required features of collections specified. For now its walk
// over one collection, which the settings validator also runs, and the switch with which the data
// model starts the enforcement; the observer that enforces it in the current settings comes later.
#pragma once

class CapabilitiesManager;
class DataModelFeatureServices;
class FeatureIdWithContext;
class ListValue;
class Settings;
class SettingsValidatorProblemSet;

class RequiredFeatureHandler {
 public:
  RequiredFeatureHandler(DataModelFeatureServices& services, CapabilitiesManager& capabilities, Settings& current)
      : m_pServices(&services), m_pCapabilities(&capabilities), m_pCurrent(&current) {}
  RequiredFeatureHandler(RequiredFeatureHandler const&) = delete;
  RequiredFeatureHandler& operator=(RequiredFeatureHandler const&) = delete;
  virtual ~RequiredFeatureHandler() = default;

  /// From now on the required features of collections specified in the current settings are kept specified.
  virtual void StartEnforcingRequiredFeatures() { m_bEnforcing = true; }
  bool IsEnforcingRequiredFeatures() const { return m_bEnforcing; }

  /// Walks the required features of the collection at `capabilityPath` for the collection at
  /// `settingsPath`: with `fix`, marks each one specified (a plain list its first item) and
  /// descends into required collections; without, changes nothing. A feature already specified
  /// in `list` (the collection's value, when the caller has it) is left alone. `problems` is
  /// passed on to the nested walks.
  static void RequiredFeaturesSettingsValidation(Settings& settings, CapabilitiesManager const& capabilities,
                                                 FeatureIdWithContext const& settingsPath,
                                                 FeatureIdWithContext const& capabilityPath, bool fix,
                                                 ListValue const* list, SettingsValidatorProblemSet* problems);
 private:
  [[maybe_unused]] DataModelFeatureServices* m_pServices;
  [[maybe_unused]] CapabilitiesManager* m_pCapabilities;
  [[maybe_unused]] Settings* m_pCurrent;
  bool m_bEnforcing = false;
};
