// DocumentEventFilter: the answer to the printing system's QUERYFILTER event, the list of
// document events a dispatcher wants to be called for, written into the caller's record.
#pragma once

#include <initializer_list>

#include "tlmwin/printoem.h"
#include "tlmwin/types.h"

class DocumentEventFilter {
 public:
  /// What filling did.
  enum class Outcome { kNothing, kNeededOnly, kFilled };

  /// Writes `events` into the record at `out` of `outSize` bytes. The list is written only when
  /// the record's allocated elements hold it and its stated size and `outSize` cover them;
  /// otherwise only the number needed is written. Null or too small for the header: nothing.
  static Outcome Fill(PVOID out, ULONG outSize, std::initializer_list<DWORD> events);
};
