// Small text helpers of the SNMP status readings: object identifiers built from parts, their row
// numbers, and comparisons of device texts without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "CXString.h"

namespace snmpstatus {

/// The maker's private enterprise arc (seven sub-identifiers).
inline constexpr char16_t kPrivateArc[] = u"1.3.6.1.4.1.51234";

inline std::u16string U(CXString const& text) {
  return std::u16string(static_cast<char16_t const*>(text), static_cast<std::size_t>(text.GetLength()));
}
inline CXString X(std::u16string const& text) { return CXString(text.c_str()); }

/// The private arc followed by `rest` (which starts with its dot).
inline std::u16string Arc(std::u16string const& rest) { return kPrivateArc + rest; }
/// `oid` followed by "." and the number.
inline std::u16string Dot(std::u16string const& oid, long long number) {
  std::string digits = std::to_string(number);
  return oid + u"." + std::u16string(digits.begin(), digits.end());
}

/// The row number of an object identifier: the number after its last "."; -1 without one.
std::int32_t RowNumber(CXString const& oid);
/// ASCII letters in lower case; other characters as they are.
std::u16string Lower(std::u16string text);
/// Whether the two texts are equal without regard to (ASCII) case.
bool EqualNoCase(std::u16string const& a, std::u16string const& b);
/// `_wtoi`'s reading of the text: spaces, a sign, digits; 0 without digits; clamped to 32 bits.
std::int32_t ToInt(std::u16string const& text);

}  // namespace snmpstatus
