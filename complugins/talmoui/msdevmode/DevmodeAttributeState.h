// DevmodeAttributeState: the data model's DEVMODE settings written into the private DEVMODE as its
// attribute state (property 1), with the secret features' values sealed for the user, and read
// back into a model.
#pragma once

class FeatureServices;
class XDevmode;

/// The DEVMODE travels to the spooler, into jobs and into the DEVMODE caches (the user's registry
/// and a slot file in the temporary folder), so a passcode the model holds in the clear reaches
/// it only sealed with the user's key, as saved state keeps secrets.
class DevmodeAttributeState {
 public:
  /// Replaces the document-property name space of the attribute state with the model's current
  /// settings that are kept in a DEVMODE; the other name spaces stay. False when the DEVMODE has
  /// no private part, when the state would not fit the part, or when the bag was not written.
  static bool WriteModelSettings(FeatureServices& model, XDevmode& devmode);
  /// Imports into the model's current settings those of the DEVMODE's document-property name
  /// space that a DEVMODE may set, unsealed for this user (a value sealed for someone else is
  /// left out). A damaged or missing state imports nothing. True when settings were imported.
  static bool ReadModelSettings(FeatureServices& model, XDevmode& devmode);
};
