// SiteOf: the source line that a Printer failure raised by an action names, for tests of the
// failure sites.
#pragma once

#include <functional>

#include "ExceptionClasses.h"

namespace spoolertest {

/// The line of the ExceptionPrinterFailure the action throws; 0 when it throws none.
inline int SiteOf(std::function<void()> const& action) {
  try {
    action();
  } catch (ExceptionPrinterFailure const& failure) {
    return static_cast<int>(failure.GetExceptionLocationLineNumber());
  }
  return 0;
}

}  // namespace spoolertest
