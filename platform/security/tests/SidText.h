// Test helper: SIDs between their text and binary forms, through the layer's own conversions.
#pragma once

#include <string>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {

/// The bytes of a SID text, or empty (and the error in `error`) when ConvertStringSidToSidW refuses it.
inline std::vector<BYTE> SidBytes(const std::string& text, DWORD* error = nullptr) {
  PSID sid = nullptr;
  SetLastError(0);
  if (!ConvertStringSidToSidW(tlm::platform::Utf8ToUtf16(text).c_str(), &sid)) {
    if (error) *error = GetLastError();
    return {};
  }
  auto* bytes = static_cast<BYTE*>(sid);
  std::vector<BYTE> out(bytes, bytes + GetLengthSid(sid));
  LocalFree(sid);
  return out;
}

/// The text form of a SID, or "<fail>" when ConvertSidToStringSidW refuses it.
inline std::string SidText(const void* sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(const_cast<void*>(sid), &text)) return "<fail>";
  std::string out = tlm::platform::Utf16ToUtf8(text);
  LocalFree(text);
  return out;
}

}  // namespace tlm::testing
