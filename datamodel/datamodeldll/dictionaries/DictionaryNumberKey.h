// DictionaryNumberKey: the text of a number in the dictionaries' composite keys, at least five
// digits with leading zeros (as "%.5d" writes it), written without the formatter: keys are made
// for every row stored and every lookup by number and text.
#pragma once

#include <cstddef>

#include "tlmwin/types.h"

/// Writes `value` into `out` (room for 12 characters) and answers the characters written.
inline std::size_t WriteDictionaryNumberKey(WCHAR* out, int value) {
  long long magnitude = value;
  std::size_t length = 0;
  if (magnitude < 0) {
    out[length++] = u'-';
    magnitude = -magnitude;
  }
  WCHAR digits[11];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  for (std::size_t pad = count; pad < 5; ++pad) out[length++] = u'0';
  while (count > 0) out[length++] = digits[--count];
  return length;
}
