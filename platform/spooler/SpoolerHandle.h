// The objects behind the spooler's handles: the print server, a printer (with the document in
// progress), and the transceive handles of a port or a port monitor.
#pragma once

#include <chrono>

#include <memory>
#include <string>
#include <vector>

#include "tlmwin/handles.h"
#include "tlmwin/types.h"

namespace tlm::platform::spooler {

class DriverUiModule;

enum class HandleKind { Server, Printer, XcvPort, XcvMonitor };

/// The document a printer handle is writing (StartDocPrinterW to EndDocPrinter).
struct OpenDocument {
  DWORD jobId = 0;
  int fd = -1;
  bool pageOpen = false;
  DWORD pages = 0;
  ULONGLONG written = 0;
  /// The file the document is printed to, as its job was recorded with it (none: the printer).
  std::u16string outputFile;
  /// When the job's record was last found, for the write's check that the job still stands.
  std::chrono::steady_clock::time_point recordSeen = std::chrono::steady_clock::now();
  /// When the job's record last got the document's pages and size.
  std::chrono::steady_clock::time_point progressSaved = std::chrono::steady_clock::now();
};

/// One handle of OpenPrinterW, AddPrinterW or OpenPrinter2W.
class SpoolerHandle : public KernelObject {
 public:
  SpoolerHandle(HandleKind kind, std::u16string name, ACCESS_MASK access)
      : kind_(kind), name_(std::move(name)), access_(access) {}
  ~SpoolerHandle() override;

  HandleKind Kind() const { return kind_; }
  /// The printer's, port's or monitor's name; empty for the server.
  const std::u16string& Name() const { return name_; }
  ACCESS_MASK Access() const { return access_; }
  bool Has(ACCESS_MASK rights) const { return (access_ & rights) != 0; }

  /// The DEVMODE and datatype the opener asked for (jobs of this handle use them).
  std::vector<BYTE> devmode;
  std::u16string datatype;
  /// The document in progress, when there is one.
  std::unique_ptr<OpenDocument> document;
  /// The job of AddJobW that ScheduleJob has not yet handed over.
  DWORD addedJob = 0;
  /// The driver's user-interface module DocumentEvent loaded for this handle's job: kept from the
  /// job's first event to the device context's deletion (or the handle's close), not loaded anew
  /// for each event.
  std::shared_ptr<DriverUiModule> eventModule;

 private:
  HandleKind kind_;
  std::u16string name_;
  ACCESS_MASK access_;
};

/// The spooler object of a handle; null with ERROR_INVALID_HANDLE set for anything else.
std::shared_ptr<SpoolerHandle> FindHandle(HANDLE handle);
/// The printer object of a handle; null with ERROR_INVALID_HANDLE set for other handles.
std::shared_ptr<SpoolerHandle> FindPrinterHandle(HANDLE handle);

}  // namespace tlm::platform::spooler
