// The system's message text for an error code, as FormatMessageW gives it.
#pragma once

#include <string>

#include "tlmwin/types.h"

namespace tlm::host {

/// The message of `code` without its line end ("The printer already exists."); for a code the
/// system has no text for, "Error N.".
std::string SystemMessage(DWORD code);

}  // namespace tlm::host
