// FAX_RECIPIENT: one recipient of a fax job as the phonebooks give it, an individual entry or a
// group of a local book or a person of the directory.
#pragma once

#include <cstdint>

#include "tlmwin/types.h"

/// Kinds of recipient (value numbers of the data model); the alternate pair is chosen by the
/// phonebook model's recipient-kind flag.
constexpr DWORD kRecipientEntry = 20249;
constexpr DWORD kRecipientEntryAlternate = 20251;
constexpr DWORD kRecipientGroup = 20248;
constexpr DWORD kRecipientGroupAlternate = 20250;

struct FAX_RECIPIENT {
  std::uint16_t id = 0;
  WCHAR name[32] = {};
  WCHAR faxNumber[47] = {};
  WCHAR field0[60] = {};
  WCHAR field3[47] = {};
  WCHAR field4[60] = {};
  std::uint32_t number = 0;  // parsed from field 2
  DWORD kind = kRecipientEntry;
};
