// The built-in forms' sizes by paper number, for the printer device contexts' page metrics.
#pragma once

#include <optional>

#include "tlmwin/spooler.h"

namespace tlm::platform::spooler {

/// Width and height in thousandths of a millimetre of the built-in form of DEVMODE paper number
/// `paper`, or nothing for a number without one.
std::optional<SIZEL> BuiltinFormSize(int paper);

}  // namespace tlm::platform::spooler
