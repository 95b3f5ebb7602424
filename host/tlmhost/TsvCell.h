// A text as one cell of a TSV line: tabs, line ends, backslashes and other controls written as
// escapes (ShownText), so a cell never splits its line or its columns.
#pragma once

#include <string>
#include <string_view>

#include "CXString.h"
#include "ShownText.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

inline std::string TsvCell(CXString const& text) {
  return ShownText(tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength())));
}

}  // namespace tlm::host
