// BasePapers: the papers the base driver offers a printer (the sizes its page streams name to the
// printer), answered as the device capabilities list them: paper numbers, names and sizes.
#pragma once

#include "tlmwin/spooler.h"

namespace BasePapers {

/// DC_PAPERS (16-bit paper numbers), DC_PAPERNAMES (64-character names) or DC_PAPERSIZE (sizes
/// in tenths of a millimetre) of `printer`, written to `output` when given; answers how many.
/// The names and sizes are the printer's built-in forms of those numbers; a paper whose form the
/// forms database lacks is not offered.
DWORD Answer(HANDLE printer, WORD capability, void* output);

}  // namespace BasePapers
