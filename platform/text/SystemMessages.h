// The system's message table: the English texts of the layer's error codes and common HRESULTs.
#pragma once

#include "tlmwin/types.h"

namespace tlm::platform::text {

/// The text of a system message (ending with CR LF), or null when the table lacks the id.
/// An HRESULT of the Win32 facility finds the text of its error code.
const char16_t* FindSystemMessage(DWORD id);

}  // namespace tlm::platform::text
