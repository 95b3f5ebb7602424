// PhonebookText: texts of ANSI books: the bytes of a text in the system's ANSI code page, and a
// text cut to a number of those bytes without splitting a double-byte character.
#pragma once

#include <string>

#include "CXString.h"

namespace phonebooktext {

/// The bytes of the text in the system's ANSI code page.
std::string AnsiBytes(CXString const& text);
/// As much of the text as fits `limit` bytes of the ANSI code page, cut between characters
/// (a surrogate pair stays whole too).
CXString CutToAnsiBytes(CXString const& text, int limit);

}  // namespace phonebooktext
