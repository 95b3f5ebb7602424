// The printer's device interface as the driver's workflow builds it from the printer's port and
// device settings; the workflow engine and the host's model commands share this one code.
#pragma once

#include <memory>

#include "CXString.h"
#include "tlmwin/types.h"

class DeviceInterface;
class ProductData;

/// The SNMP communities a printer's device is asked with: those of its device settings, the read
/// community of its TCP/IP port where they name none. Secrets: never shown.
struct WorkflowPrinterCommunities {
  CXString read;
  CXString write;
};

/// The read community of the printer's TCP/IP port; empty when the printer has no such port.
CXString ReadPrinterPortCommunity(HANDLE printer);

/// The communities of the printer's device settings and port.
WorkflowPrinterCommunities ReadWorkflowPrinterCommunities(HANDLE printer);

/// The device interface over the printer and its product data: the printer's current address
/// (none when its device settings switch communication off or it has no network port), full bidi
/// unless they switch it off, the option bits 2, and the communities above. With an address the
/// constructor identifies the device on this thread, within the SNMP time limits.
std::unique_ptr<DeviceInterface> MakeWorkflowDeviceInterface(HANDLE printer, CXString const& printerName,
                                                             ProductData* product);
