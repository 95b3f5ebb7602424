// AmpCommandExpander: the fixed table of ampersand-named commands and the expansion of a PDL
// command text into the bytes of the print stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "ProductData.h"

/// Expands command texts in which non-printable bytes and PCL XL tokens are written as
/// "&name;" tokens. Stateless: every member is static and the table is a constant.
class AmpCommandExpander {
 public:
  /// The number of commands of the table.
  static std::size_t GetCommandCount();
  /// The command at `index` of the table (in table order); null beyond the end.
  static ProductData::AMPCMD const* GetCommandAt(std::size_t index);
  /// The command whose whole token ("&", name, ";") is the `length` code units at `token`,
  /// compared exactly; null when the table has none.
  static ProductData::AMPCMD const* FindCommand(WCHAR const* token, int length);

  /// Appends the bytes of `text` to `out`. `numbers` (origin x, origin y, physical area x,
  /// physical area y) may be null; the two tokens that need them then append nothing.
  static void Expand(CXString const& text, ByteBuffer& out, std::uint32_t const* numbers);
  /// Appends `text` converted to the ANSI code page, without a terminator.
  static void AppendPlainText(ByteBuffer& out, CXString const& text);
  /// Appends the bytes of one command by its output form; a null command appends nothing. For
  /// form 0 `numbers` points to the one number to write.
  static void AppendCommandValue(ByteBuffer& out, ProductData::AMPCMD const* command, std::uint32_t const* numbers);
};
