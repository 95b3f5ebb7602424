// The system's message text for an error code, as FormatMessageW gives it, and with a hint.
#pragma once

#include <string>

#include "tlmwin/types.h"

namespace tlm::host {

/// The message of `code` without its line end ("The printer already exists."); for a code the
/// system has no text for, "Error N.".
std::string SystemMessage(DWORD code);

/// The message of `code` followed by `hint` (what was wrong and what to do), for the errors
/// whose system text alone leaves a reader guessing; the message alone when there is no hint.
std::string SystemMessage(DWORD code, const std::string& hint);

}  // namespace tlm::host
