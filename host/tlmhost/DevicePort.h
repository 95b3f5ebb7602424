// DevicePort: the device address of a printer's standard TCP/IP port, for the device commands.
#pragma once

#include <string>

#include "CXString.h"
#include "Command.h"

namespace tlm::host {

struct PrinterModel;

/// The host address of the printer's TCP/IP port; SpoolerFailure when it has none.
CXString PrinterPortAddress(PrinterModel const& model, std::string const& printer);

/// The SNMP community of the printer's TCP/IP port; empty when the port names none.
CXString PrinterPortCommunity(PrinterModel const& model);

/// The one printer a device command names (no options); SpoolerUsage otherwise.
std::string OneDevicePrinter(Args const& args, char const* usage);

}  // namespace tlm::host
