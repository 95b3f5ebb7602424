// RequiredFeatureHandler: keeps the required features of collections specified in the current
// settings while enforcement is on, and the walk over one collection that marks them, which the
// settings validator also runs.
#pragma once

#include "IObserver.h"

class CapabilitiesManager;
class DataModelFeatureServices;
class FeatureIdWithContext;
class ListValue;
class Settings;
class SettingsValidatorProblemSet;

/// An observer of the current settings: a collection that becomes specified or is created gets
/// its required features specified. Runs on the data model's thread.
class RequiredFeatureHandler : public IObserver {
 public:
  RequiredFeatureHandler(DataModelFeatureServices& services, CapabilitiesManager& capabilities, Settings& current)
      : m_pServices(&services), m_pCapabilities(&capabilities), m_pCurrent(&current) {}
  RequiredFeatureHandler(RequiredFeatureHandler const&) = delete;
  RequiredFeatureHandler& operator=(RequiredFeatureHandler const&) = delete;
  ~RequiredFeatureHandler() override;

  /// From now on the required features of collections specified in the current settings are kept specified.
  virtual void StartEnforcingRequiredFeatures();
  /// Ends the enforcement.
  void StopEnforcingRequiredFeatures();
  bool IsEnforcingRequiredFeatures() const { return m_bRegistered; }
  /// Marks the job level's required features specified in the current settings.
  void EnsureJobLevelRequiredFeaturesAreSpecifiedInCurrentSettings();

  /// A collection specified or created in the current settings: its required features follow.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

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
  void RegisterForChangeNotifications();
  void UnregisterForChangeNotifications();
  void EnsureRequiredFeaturesAreSpecified(FeatureIdWithContext const& path);

  DataModelFeatureServices* m_pServices;
  CapabilitiesManager* m_pCapabilities;
  Settings* m_pCurrent;
  bool m_bRegistered = false;
};
