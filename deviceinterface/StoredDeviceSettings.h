// StoredDeviceSettings: the device settings a printer keeps (the printer data its device settings
// are stored in) taken into a data model, and a model's device settings stored back, as the
// printer's own settings are read when its model is built and written when they are applied.
#pragma once

#include "AttributeBytesIndexedList.h"
#include "DataSource.h"
#include "tlmwin/types.h"

class FeatureServices;

namespace StoredDeviceSettings {

/// Takes the printer's stored device settings into the model's current settings, each where the
/// model supports it, as settings the constraints then hold over. Secrets (the SNMP community
/// names a user stored, passcodes) stay out of the model: the device interface reads the
/// communities from storage itself. False, with nothing changed, when the printer keeps none or
/// they cannot be read.
bool Import(FeatureServices& model, HANDLE printer);

/// Stores the model's device settings with the printer's: each that differs from `baseline` (the
/// model's device settings when it was built, or after its last save; every one without a
/// baseline) replaces the stored one of its setting, and the other stored settings are kept, so
/// that another process's change stored meanwhile is not undone. The write is one step under a
/// lock every process shares. No secret is taken from the model: the stored settings are the
/// printer's, shared by its users, and kept in the clear. A stored value that cannot be read is
/// replaced. False when the lock cannot be had or the printer refused the write; on success
/// `baseline` becomes the model's device settings.
bool Save(FeatureServices& model, HANDLE printer, AttributeBytesIndexedList* baseline = nullptr);

/// The model's device settings, without secrets: the baseline of a later Save.
AttributeBytesIndexedList Current(FeatureServices& model);

}  // namespace StoredDeviceSettings

/// The printer's stored device settings as a source of a model's current settings: the sources
/// after it (the user's preferences, a DEVMODE) set theirs over them.
class StoredDeviceSettingsSource : public DataSource {
 public:
  /// `printer` stays open while the model is populated.
  explicit StoredDeviceSettingsSource(HANDLE printer) : m_printer(printer) {}
  void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
  /// Imports the stored settings and keeps the model's device settings as the baseline.
  void UpdateCurrentSettings(FeatureServices& services) override;
  /// The model's device settings as this source left them, or as the last save stored them.
  AttributeBytesIndexedList& Baseline() { return m_baseline; }

 private:
  HANDLE m_printer;
  AttributeBytesIndexedList m_baseline;
};
