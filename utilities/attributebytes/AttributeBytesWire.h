// Private helpers of the attribute-bytes classes: their throw (empty message, operation name,
// source name) and the comparison of texts by UTF-16 code units.
#pragma once

#include "CXString.h"
#include "ExceptionClasses.h"
#include "TalmoThrow.h"

/// Throws `Name` for `function` with the source name `source` and this line.
#define TLM_AB_THROW(Name, source, function) \
  ::TalmoThrowSite::Throw(u"" #Name, &Get##Name, source, __LINE__, function, [] { return CXString(); })

namespace AttributeBytesWire {

/// Lexicographic comparison by unsigned 16-bit code units over the whole texts, a proper prefix
/// first: negative, 0 or positive.
inline int CompareCodeUnits(CXString const& left, CXString const& right) {
  const int leftLength = left.GetLength();
  const int rightLength = right.GetLength();
  const int common = leftLength < rightLength ? leftLength : rightLength;
  for (int i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned short>(left[i]);
    const auto b = static_cast<unsigned short>(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return leftLength == rightLength ? 0 : (leftLength < rightLength ? -1 : 1);
}

}  // namespace AttributeBytesWire
