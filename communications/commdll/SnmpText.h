// Conversions of the SNMP stack between the records' UTF-16 texts and the codec's 8-bit texts
// (the ANSI code page, as the C run time's "%S" and "%hs" convert).
#pragma once

#include "tlmwin/types.h"

namespace snmptext {

/// `text` in the ANSI code page into `out` of `size` bytes, terminated (cut to fit).
void ToAnsi(WCHAR const* text, char* out, int size);
/// `count` bytes of ANSI text into `out` of `size` units, terminated; the units written.
int FromAnsi(char const* text, int count, WCHAR* out, int size);
/// Each byte as one UTF-16 unit of the same value, terminated; the units written.
int Widen(unsigned char const* bytes, int count, WCHAR* out, int size);

}  // namespace snmptext
