// The print processors of the spooler and the datatypes they take.
#pragma once

#include <string>

namespace tlm::platform::spooler {

/// Whether a print processor of that name (without case) is installed.
bool IsInstalledPrintProcessor(const std::u16string& name);
/// Whether the datatype is one that "winprint" takes (without case).
bool IsKnownDatatype(const std::u16string& datatype);

}  // namespace tlm::platform::spooler
