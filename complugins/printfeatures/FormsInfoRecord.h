// _tag_FormsInfoRec: the 152-byte forms record the private device capability 0xFFF5 writes into
// the caller's buffer, one per paper size, little-endian, and the page-size types it carries.
#pragma once

#include <cstddef>

#include "tlmwin/types.h"

#pragma pack(push, 1)
struct _tag_FormsInfoRec {
  WORD paperNumber;   // the DEVMODE's dmPaperSize of the size; 256 marks the custom-size record
  WORD formNumber;    // 1-based position of the named form in the printer's forms database; 0 none
  DWORD width;        // tenths of a millimetre
  DWORD height;       // tenths of a millimetre, never less than the width
  DWORD value;        // the size's value enum in the data model
  DWORD displayUnits; // the value enum of the size's display units
  DWORD type;         // a page-size type, see below
  WCHAR name[64];     // NUL-terminated; a longer name is cut to 63 units
};
#pragma pack(pop)
static_assert(sizeof(_tag_FormsInfoRec) == 152, "the forms record crosses modules as 152 bytes");
static_assert(offsetof(_tag_FormsInfoRec, name) == 24, "the name follows the seven numbers");

namespace FormsInfoTypes {
constexpr DWORD kStandard = 25001;
constexpr DWORD kEnvelope = 25002;
constexpr DWORD kDriverCustom = 25003;
/// A second record of a size under its Windows form name, right after the size itself.
constexpr DWORD kWindowsFormAlias = 25004;
/// A user-defined form of the printer's forms database.
constexpr DWORD kUserForm = 25005;
/// The custom-size record, always the last one.
constexpr DWORD kCustomSize = 25008;
}  // namespace FormsInfoTypes

/// The private device capability that answers the forms records.
constexpr WORD kFormsInfoCapability = 0xFFF5;
