// DEVMODEs as tlmhost's commands take them: read from a user's file (its sizes checked against
// the file), or given by a printer's driver through DocumentPropertiesW; and the listing of one.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tlmwin/spooler.h"

namespace tlm::host {

/// A DEVMODE is at most the public part and a driver-extra area of 16 bits.
inline constexpr std::size_t kMaxDevmode = sizeof(DEVMODEW) + 0xFFFF;
/// A public part must reach its dmFields to say what it holds.
inline constexpr std::size_t kMinPublic = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

/// The DEVMODE of a file: its public part and driver-extra area whole within the file, cut to
/// them. Throws SpoolerFailure naming the file.
std::vector<BYTE> ReadDevmodeFile(const std::string& name);

/// The DEVMODE the driver of the open printer gives (`input` merged when it is not empty), cut to
/// its dmSize + dmDriverExtra bytes. Throws SpoolerFailure naming the printer.
std::vector<BYTE> DriverDevmode(HANDLE printer, const std::string& name, std::vector<BYTE>& input);

/// Lists a DEVMODE as devmode show does: its public fields, the base driver's part and the
/// plug-in's part with its attributes (tlmhost_base.so only).
void ListDevmode(std::vector<BYTE>& devmode, std::ostream& out);

}  // namespace tlm::host
