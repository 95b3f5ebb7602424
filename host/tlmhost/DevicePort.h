// DevicePort: the device address of a printer's standard TCP/IP port, for the device commands,
// and the printer's device interface as the driver's workflow builds it.
#pragma once

#include <memory>
#include <string>

#include "CXString.h"
#include "Command.h"

class DeviceInterface;

namespace tlm::host {

struct PrinterModel;

/// The host address of the printer's TCP/IP port; SpoolerFailure when it has none.
CXString PrinterPortAddress(PrinterModel const& model, std::string const& printer);

/// The SNMP community of the printer's TCP/IP port; empty when the port names none.
CXString PrinterPortCommunity(PrinterModel const& model);

/// The SNMP communities a printer's device is asked with: those of its device settings, the read
/// community of its TCP/IP port where they name none. Secrets: never shown.
struct PrinterCommunities {
  CXString read;
  CXString write;
};

/// The communities of the printer's device settings and port, as the driver's workflow reads them.
PrinterCommunities ReadPrinterCommunities(PrinterModel const& model);

/// The printer's device interface as the driver's workflow builds it, over the model's printer and
/// product data: the address the driver's network requests use (none when the printer's device
/// settings switch communication off or the printer has no network port), full bidi unless they
/// switch it off, the option bits 2, and the SNMP communities of the device settings (the read
/// community of the printer's TCP/IP port where they name none). With an address the constructor
/// identifies the device on this thread, within the SNMP time limits.
std::unique_ptr<DeviceInterface> MakePrinterDeviceInterface(PrinterModel const& model, std::string const& printer);

/// The device interface the job-ticket generator builds for one job ticket: no port, no bidi,
/// option bits 0 and no communities; it talks to no device and serves only as a data source.
std::unique_ptr<DeviceInterface> MakeJobTicketDeviceInterface(PrinterModel const& model, std::string const& printer);

/// The one printer a device command names (no options); SpoolerUsage otherwise.
std::string OneDevicePrinter(Args const& args, char const* usage);

}  // namespace tlm::host
