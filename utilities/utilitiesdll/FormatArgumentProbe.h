// FormatArgumentProbe: checks that a format's text arguments can be read before they are used.
#pragma once

#include <cstdarg>

#include "tlmwin/types.h"

/// Walks a UTF-16 format with the platform's printf grammar over a copy of the arguments and
/// checks every text (and counted text) the conversions would read, without faulting.
class FormatArgumentProbe {
 public:
  /// True when every text argument of `format` is null or readable up to its end; false for an
  /// unreadable format or text. `arguments` is not consumed.
  static bool ArgumentsAreReadable(LPCWSTR format, va_list arguments);
};
