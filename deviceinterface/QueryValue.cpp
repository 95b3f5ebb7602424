// QueryValue: percent-encoding of the values of the device requests' queries.
#include "QueryValue.h"

#include "tlmwin/unicode.h"

// Works on UTF-8 bytes, not characters, so one character may give several escapes: é becomes
// %C3%A9, a space %20. The bytes are read as unsigned, which keeps c >> 4 within kHex's 16 digits.
std::u16string PercentEncodedQueryValue(CXString const& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text));
  std::u16string out;
  for (unsigned char c : bytes) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out += {u'%', static_cast<char16_t>(kHex[c >> 4]), static_cast<char16_t>(kHex[c & 15])};
    }
  }
  return out;
}
