// DriverEvents: the printer events and the driver upgrade the spooler sends a printer's driver,
// through the user-interface module the driver names (the base-driver host, which hands them to
// the plug-in).
#pragma once

#include <string>

#include "tlmwin/types.h"

namespace tlm::host {

/// Sends `event` (a PRINTER_EVENT_* number) with `flags` to the driver of the printer.
/// SpoolerFailure when the printer, its driver or its module cannot be reached, or the driver
/// answers the event with a failure.
void SendPrinterEvent(const std::u16string& printer, int event, DWORD flags);

/// Tells the driver of the printer that it was upgraded (DrvUpgradePrinter, level 1).
/// SpoolerFailure as SendPrinterEvent.
void SendUpgradePrinter(const std::u16string& printer);

}  // namespace tlm::host
