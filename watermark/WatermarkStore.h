// The watermark store's exported functions: kinds, the walk over a file's watermarks, deletion,
// the PCL macro id, single keys for the job data, and the three watermarks of a new file.
#pragma once

#include "CWaterMark.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// 0 for a null path or an id not positive; 2 when the id's section has "Text", else 1.
XWMTYPE_ENUM xWmGetType(LPCWSTR path, int id);
/// Reads the name of `id` (empty for id 0 or a newer section, " " for an empty name) and sets
/// `nextId` to the next stored watermark after it, or -2. 0 for a null `nextId` or a buffer
/// below 256 characters, else 1.
int xWmFindWatermark(LPCWSTR path, int id, LPWSTR name, int nameSize, int* nextId);
/// Removes the id's section; 0 for a null path or an id not positive, else 1.
int xWmDelete(LPCWSTR path, int id);
/// The macro id of PCL output; 23456 when unset or for a null path.
int xWmGetMacroId(LPCWSTR path);
/// Stores the macro id; one outside 1 to 32767 becomes 23456.
void xWmSetMacroId(LPCWSTR path, int macroId);
/// One integer key of a section; -1 for an id not positive.
int xWmGetIntFromIni(LPCWSTR key, int id, LPCWSTR path);
/// One text key of a section; empty for an id not positive.
CXString xWmGetStrFromIni(LPCWSTR key, int id, LPCWSTR path);
/// Writes the three predefined watermarks and answers 3; 0 for an empty path.
int Add3PreExistingWm(LPCWSTR path);
