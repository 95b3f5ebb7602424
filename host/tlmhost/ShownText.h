// Text that tlmhost takes in and shows: UTF-8 checked on the way in, and on the way out tabs, line
// ends, backslashes and every other control escaped, so no name or data can split a line or a
// column, or reach the terminal as a control.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tlm::host {

/// The offset of the first byte that does not belong to well-formed UTF-8 (overlong forms,
/// surrogates and code points past U+10FFFF included), or nothing when the whole text is.
std::optional<std::size_t> InvalidUtf8At(std::string_view text);

/// True for the code points no name may hold: C0 and C1 controls, DEL, and every format
/// character that reorders what a terminal shows or shows as nothing, so that two names would
/// look the same: the Bidi_Control set (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069)
/// and the other default-ignorable format characters (general category Cf: U+00AD, U+180E,
/// U+200B-U+200D, U+2060-U+2064, U+206A-U+206F, U+FEFF anywhere, U+1BCA0-U+1BCA3,
/// U+1D173-U+1D17A, U+E0001, U+E0020-U+E007F).
bool IsControlInName(char32_t c);

/// True when UTF-8 `text` holds a code point IsControlInName refuses (text not valid UTF-8
/// counts as holding one).
bool HoldsControl(std::string_view text);

/// UTF-8 `text` as a line or TSV cell shows it: tab, line feed, carriage return and backslash as
/// \t, \n, \r and \\, other C0 controls and DEL as \xHH, C1 controls and the format characters
/// IsControlInName names as \uHHHH (\UHHHHHHHH past U+FFFF); bytes that are not UTF-8 as \xHH.
/// Without `escapeBackslash` a backslash stays as it is (registry paths, which reg.exe shows
/// with theirs).
std::string ShownText(std::string_view text, bool escapeBackslash = true);

}  // namespace tlm::host
