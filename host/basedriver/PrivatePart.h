// PrivatePart: the base driver's own part of a DEVMODE, found and checked within the DEVMODE's
// own sizes (and the buffer's, when the caller knows it).
#pragma once

#include <cstddef>

#include "BaseDriverKind.h"
#include "tlmwin/spooler.h"

/// The private part of `kind` in `devmode`, or null: the DEVMODE's driver-extra area holds it
/// whole (within `bufferSize` bytes when that is nonzero) and it carries the kind's signature,
/// size and version.
BYTE* FindPrivatePart(BaseDriverKind const& kind, DEVMODEW const* devmode, std::size_t bufferSize = 0);

/// Little-endian reads and writes of the private part's fields.
DWORD ReadDword(BYTE const* at);
WORD ReadWord(BYTE const* at);
void WriteDword(BYTE* at, DWORD value);
void WriteWord(BYTE* at, WORD value);
