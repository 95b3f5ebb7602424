// How the print-ticket documents report a failed result: a TalmoComException with an empty
// message, the member's name, the source position and the thread's execution-context stack.
#pragma once

#include "tlmwin/types.h"

/// Raises the result `hr` as the member `function` ("PrintSchemaXmlDocument::GetNode") at `line`.
[[noreturn]] void RaiseTicketDocResult(HRESULT hr, const WCHAR* function, int line);

/// Raises a negative `hr`; answers any other result unchanged.
inline HRESULT CheckTicketDocResult(HRESULT hr, const WCHAR* function, int line) {
  if (hr < 0) RaiseTicketDocResult(hr, function, line);
  return hr;
}
