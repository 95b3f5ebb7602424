// CheckedFormatString: formatting with a format that comes from outside the code (a localized
// text), used only when its conversions fit the arguments the caller has.
#pragma once

#include <initializer_list>

#include "CXString.h"
#include "tlmwin/types.h"

namespace TalmoUtilities {

/// One argument of CheckedFormatString: a 32-bit integer or a UTF-16 text (never null).
class FormatArgument {
 public:
  FormatArgument(int value) : m_integer(value) {}
  FormatArgument(long value) : m_integer(static_cast<LONG>(value)) {}
  FormatArgument(CXString const& text) : m_text(static_cast<LPCWSTR>(text)), m_isText(true) {}

  bool IsText() const { return m_isText; }
  LONG GetInteger() const { return m_integer; }
  LPCWSTR GetText() const { return m_text; }

 private:
  LONG m_integer = 0;
  LPCWSTR m_text = nullptr;
  bool m_isText = false;
};

/// Formats `format` with `arguments` when each conversion of the format takes what stands at its
/// place: a 32-bit integer conversion (%d, %i, %u, %x, %c, a '*' width) an integer argument, %s a
/// text argument. A format may use fewer arguments than given (the rest are ignored) but never
/// more; "%%" takes none. A format that asks for any other kind (64-bit, floating point, narrow
/// or counted text, pointer), that the grammar refuses, or whose result would exceed
/// kMaximumCheckedFormatLength characters is not used: the answer is false and `out` unchanged.
bool CheckedFormatString(CXString& out, CXString const& format, std::initializer_list<FormatArgument> arguments);

/// The longest result CheckedFormatString makes.
constexpr int kMaximumCheckedFormatLength = 32767;

}  // namespace TalmoUtilities
