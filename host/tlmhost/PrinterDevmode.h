// PrinterDevmode: a printer's DEVMODE as the driver gives it, kept for a data model with the
// feature manager that maps it, and written back where the user's or the printer's own is kept.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tlmwin/types.h"

class MsFeatureManager;
class XDevmode;

namespace tlm::host {

class PrinterDevmode {
 public:
  /// The DEVMODE kept for the printer (this user's, else the printer's own), merged through the
  /// driver; nothing when neither is kept.
  static std::unique_ptr<PrinterDevmode> Kept(HANDLE printer, std::string const& name);
  /// The kept one, or the driver's default.
  static std::unique_ptr<PrinterDevmode> Current(HANDLE printer, std::string const& name);
  /// `input` (a DEVMODE from elsewhere, such as a print ticket's) merged through the driver.
  static std::unique_ptr<PrinterDevmode> Of(HANDLE printer, std::string const& name, std::vector<BYTE> input);
  /// The printer's own DEVMODE (whatever the user keeps), or the driver's default.
  static std::unique_ptr<PrinterDevmode> PrintersOwn(HANDLE printer, std::string const& name);
  ~PrinterDevmode();
  PrinterDevmode(PrinterDevmode const&) = delete;
  PrinterDevmode& operator=(PrinterDevmode const&) = delete;

  MsFeatureManager& Manager() { return *manager_; }
  std::vector<BYTE> const& Bytes() const { return bytes_; }
  /// Merges the (changed) DEVMODE through the driver and keeps it: as the printer's own with
  /// `printerDefault`, else as this user's. SpoolerFailure when the spooler refuses.
  void Keep(HANDLE printer, std::string const& name, bool printerDefault);
  /// The (changed) DEVMODE merged through the driver, as it would keep it; nothing is kept.
  std::vector<BYTE> Merged(HANDLE printer, std::string const& name) const;

 private:
  PrinterDevmode(HANDLE printer, std::string const& name, std::vector<BYTE> input);

  std::vector<BYTE> bytes_;
  std::unique_ptr<XDevmode> xdevmode_;
  std::unique_ptr<MsFeatureManager> manager_;
};

}  // namespace tlm::host
