// The printer device contexts' part of DeleteDC and GetDeviceCaps, for the window DCs' code.
#pragma once

#include <optional>

#include "tlmwin/types.h"

namespace tlm::platform::ui {

/// Deletes a printer device context (a job still open is removed); false when `dc` is none.
bool DeletePrinterDc(HDC dc);
/// GetDeviceCaps of a printer device context; nothing when `dc` is none.
std::optional<int> PrinterDcCaps(HDC dc, int index);

}  // namespace tlm::platform::ui
