// Test helpers of the XPS filter's watermark reader: a reader's text as a string, and whether the
// calling thread acts for a token of its own.
#pragma once

#include <string>

#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"

namespace tlm::testing {

inline std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

inline bool ThreadImpersonates() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return false;
  CloseHandle(token);
  return true;
}

}  // namespace tlm::testing
