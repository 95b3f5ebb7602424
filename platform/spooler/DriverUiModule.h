// DriverUiModule: a printer driver's user-interface module (its configuration file), loaded as
// the spooler loads it for DocumentPropertiesW and DeviceCapabilitiesW.
#pragma once

#include <optional>

#include "spooler/PrinterRecord.h"
#include "tlmwin/kernel.h"
#include "tlmwin/printoem.h"

namespace tlm::platform::spooler {

class DriverUiModule {
 public:
  /// The module the printer's driver names, loaded; nothing when the driver names none that is a
  /// library (no such file in the driver folder, or a file that is no program code), so that the
  /// caller answers without a driver. A library that does not load or lacks the entries throws a
  /// SpoolerLockError carrying the loader's error.
  static std::optional<DriverUiModule> ForPrinter(const PrinterRecord& printer);

  DriverUiModule(DriverUiModule&& other) noexcept;
  DriverUiModule& operator=(DriverUiModule&&) = delete;
  ~DriverUiModule();

  PFN_DrvDocumentPropertySheets DocumentPropertySheets() const { return documentPropertySheets_; }
  PFN_DrvDeviceCapabilities DeviceCapabilities() const { return deviceCapabilities_; }
  /// The module's document-event entry; null when it has none (its events are not wanted).
  PFN_DrvDocumentEvent DocumentEvent() const { return documentEvent_; }

 private:
  explicit DriverUiModule(HMODULE module) : module_(module) {}

  HMODULE module_ = nullptr;
  PFN_DrvDocumentPropertySheets documentPropertySheets_ = nullptr;
  PFN_DrvDeviceCapabilities deviceCapabilities_ = nullptr;
  PFN_DrvDocumentEvent documentEvent_ = nullptr;
};

}  // namespace tlm::platform::spooler
