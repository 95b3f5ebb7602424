// A text as one cell of a TSV line: tabs, line ends and backslashes written as escapes, so a cell
// never splits its line or its columns.
#pragma once

#include <string>
#include <string_view>

#include "CXString.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

inline std::string TsvCell(CXString const& text) {
  std::string cell;
  for (char c : tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()))) {
    if (c == '\t')
      cell += "\\t";
    else if (c == '\n')
      cell += "\\n";
    else if (c == '\r')
      cell += "\\r";
    else if (c == '\\')
      cell += "\\\\";
    else
      cell += c;
  }
  return cell;
}

}  // namespace tlm::host
