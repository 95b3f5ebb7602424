// SettingsValidator: checks a settings tree against the capabilities of its data model and, in
// its correcting modes, repairs it. Only its mode enumeration is here, which the feature
// services name; the validator itself comes with the other translators.
#pragma once

#include "tlmwin/types.h"

class SettingsValidator {
 public:
  /// How a validation runs: 1 and 2 correct the settings, any other value only examines them.
  enum SettingsValidatorModeEnum : LONG {
    SVME_CORRECT_SETTINGS = 1,              // current settings and active defaults
    SVME_CORRECT_SUPPLEMENTAL_DEFAULTS = 2,  // the supplemental defaults
    SVME_EXAMINE_ONLY = 3,
  };

  SettingsValidator() = delete;
};
