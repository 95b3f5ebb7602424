// _tag_FormsInfoRec: one paper size of the driver's forms list, the 152-byte record its plug-in
// writes for the private device-capabilities query, and the page-size kinds the records carry.
#pragma once

#include <vector>

#include "tlmwin/types.h"

/// Little-endian, packed as the plug-in writes it; sizes in tenths of a millimetre, portrait.
struct _tag_FormsInfoRec {
  WORD paperNumber;   ///< the Windows paper number; 256 (DMPAPER_USER) for the custom-size record
  WORD formNumber;    ///< 1-based position of the named form in the forms database, 0 for none
  DWORD width;        ///< tenths of a millimetre
  DWORD height;       ///< tenths of a millimetre, never below the width
  LONG value;         ///< the data model's value of the size
  LONG displayUnits;  ///< the value of the size's display units
  LONG pageSizeType;  ///< one of the kinds below
  WCHAR name[64];     ///< NUL-terminated
};
static_assert(sizeof(_tag_FormsInfoRec) == 152, "the forms record crosses deliverables");

namespace FormsInfo {

/// The private device-capabilities index whose answer is the forms list.
inline constexpr WORD kCapability = 0xFFF5;
/// The paper number of the custom-size record.
inline constexpr WORD kCustomPaperNumber = 256;

/// The page-size kinds of the records.
enum Kind : LONG {
  kStandard = 25001,
  kEnvelope = 25002,
  kDriverCustom = 25003,
  kFormNameAlias = 25004,
  kUserForm = 25005,
  kCustomSize = 25008,
};

}  // namespace FormsInfo

using FormsInfoList = std::vector<_tag_FormsInfoRec>;
