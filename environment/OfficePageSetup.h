// OfficePageSetup: the page size and orientation of the document open in the running word processor
// or presentation program, read through automation.
#pragma once

#include <cstdint>

#include "tlmwin/officeautomation.h"
#include "tlmwin/types.h"

/// The page setup of the word processor's active document: paper-size code, page width and
/// height in points, and portrait. True only when all four were read; a value read before a
/// failure stays written. Never starts the application and never raises.
bool GetWordPageSizeAndOrientation(std::int32_t* paperSize, double* width, double* height, bool* portrait);

/// The slide orientation of the presentation program's active presentation (portrait: vertical
/// slides). True when it was read. Never starts the application and never raises.
bool GetPowerPointOrientation(bool* portrait);

/// One automation call of `object`'s member `name` with `count` VARIANT arguments (first argument
/// first) into `result`: E_FAIL without an object, else the failure of the name lookup or the
/// result of the call.
HRESULT InvokeAutomationMember(WORD flags, VARIANT* result, IAutomationDispatch* object, LPCOLESTR name, int count,
                               ...);
