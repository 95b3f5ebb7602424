// Text helpers the print-ticket documents share: views of BSTRs, the C run time's wide-string
// integer conversion, and numbers formatted with a printf format.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "tlmwin/com.h"

namespace ticketdoc {

inline std::u16string_view View(BSTR text) {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}
inline bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

/// As the C run time's _wtoi: optional leading white space and sign, then decimal digits; no
/// digits give 0; a value beyond int stops at its limit.
inline int WideToInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<int>(value);
}

/// The ASCII text a printf format gives for one number.
template <class T>
std::u16string Formatted(const char* format, T value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, value);
  std::u16string text;
  for (int i = 0; i < length && i < static_cast<int>(sizeof buffer) - 1; ++i) text += static_cast<char16_t>(buffer[i]);
  return text;
}

}  // namespace ticketdoc
