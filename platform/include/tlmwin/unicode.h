// UTF-8 and UTF-16 text helpers of the layer: conversion, length, case mapping and comparison.
#pragma once

#include <string>
#include <string_view>

namespace tlm::platform {

/// UTF-8 to UTF-16; invalid or truncated sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
/// Length of a zero-terminated UTF-16 text; 0 for null.
std::size_t StrLen16(const char16_t* text);
/// A text view of a zero-terminated UTF-16 text; empty for null.
std::u16string_view View16(const char16_t* text);

/// Simple (one unit to one unit) case mapping of a UTF-16 code unit; surrogates stay.
char16_t UpcaseChar(char16_t c);
char16_t DowncaseChar(char16_t c);
std::u16string Upcase(std::u16string_view text);
std::u16string Downcase(std::u16string_view text);
/// Ordinal comparison of the upper-cased texts, as Windows compares names without case:
/// negative, zero or positive.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

/// True for the code points a name may not hold because they are not seen as themselves: C0 and
/// C1 controls, DEL, and every default-ignorable format character (the bidirectional marks,
/// embeddings, overrides and isolates, the zero-width characters, U+FEFF, the tag characters).
bool IsControlOrInvisibleFormat(char32_t c);
/// True when a name shows as it is written: no code point IsControlOrInvisibleFormat refuses and
/// no lone surrogate (which has no text of its own and would show as U+FFFD). Printer names and
/// the user's custom paper-size names are held to it.
bool IsShownAsWritten(std::u16string_view name);

}  // namespace tlm::platform
