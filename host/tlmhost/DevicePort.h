// DevicePort: the address of a printer's device as the device commands reach it.
#pragma once

#include <string>

#include "CXString.h"

namespace tlm::host {

struct PrinterModel;

/// The host address of the printer's standard TCP/IP port; SpoolerFailure when the printer
/// cannot be read or has no such port.
CXString PortAddress(PrinterModel const& model, std::string const& printer);

}  // namespace tlm::host
