// RequiredFeatureHandler: keeps the required features of collections specified. For now only
// its walk over one collection, which the settings validator also runs; the observer that
// enforces it in the current settings joins it with the data-model manager.
#pragma once

class CapabilitiesManager;
class FeatureIdWithContext;
class ListValue;
class Settings;
class SettingsValidatorProblemSet;

class RequiredFeatureHandler {
 public:
  RequiredFeatureHandler() = delete;

  /// Walks the required features of the collection at `capabilityPath` for the collection at
  /// `settingsPath`: with `fix`, marks each one specified (a plain list its first item) and
  /// descends into required collections; without, changes nothing. A feature already specified
  /// in `list` (the collection's value, when the caller has it) is left alone. `problems` is
  /// passed on to the nested walks.
  static void RequiredFeaturesSettingsValidation(Settings& settings, CapabilitiesManager const& capabilities,
                                                 FeatureIdWithContext const& settingsPath,
                                                 FeatureIdWithContext const& capabilityPath, bool fix,
                                                 ListValue const* list, SettingsValidatorProblemSet* problems);
};
