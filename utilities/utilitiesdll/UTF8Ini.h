// UTF8Ini: the private-profile calls with wide-character arguments over INI files whose text is
// UTF-8, through the ANSI profile functions, which pass the bytes through unchanged.
#pragma once

#include "tlmwin/types.h"

/// Stateless; every call checks its arguments, converts names and texts to UTF-8 and the file
/// name to the ANSI code page, and never raises.
class UTF8Ini {
 public:
  UTF8Ini() = default;
  virtual ~UTF8Ini() = default;

  /// The value read as a number; `defaultValue` for a null argument or an empty name.
  unsigned int GetPrivateProfileIntW(WCHAR const* section, WCHAR const* key, int defaultValue, WCHAR const* file);
  /// Copies at most size - 1 characters and a terminator into `buffer` (zero-filled first);
  /// answers the characters copied, 0 for a null argument (the default may be null) or size 0.
  unsigned long GetPrivateProfileStringW(WCHAR const* section, WCHAR const* key, WCHAR const* defaultText,
                                         WCHAR* buffer, unsigned long size, WCHAR const* file);
  /// Zero-fills `data`, then reads `size` bytes stored with their checksum; true on success.
  bool GetPrivateProfileStructW(WCHAR const* section, WCHAR const* key, void* data, unsigned int size,
                                WCHAR const* file);
  /// The section names, each with its terminator, into `buffer` of `size` bytes (zero-filled
  /// first, the last two bytes always zero); answers the count of the ANSI call.
  unsigned long GetPrivateProfileSectionNamesW(WCHAR* buffer, unsigned long size, WCHAR const* file);
  /// The section's "key=value" entries as a double-null list in `buffer` of `size` characters
  /// (zero-filled first); cut to size - 2 characters with two nulls when it does not fit.
  unsigned long GetPrivateProfileSectionW(WCHAR const* section, WCHAR* buffer, unsigned long size, WCHAR const* file);
  /// Writes a value; a null key removes the section, a null text the key. False for a null or
  /// empty section, an empty key or a null file.
  bool WritePrivateProfileStringW(WCHAR const* section, WCHAR const* key, WCHAR const* text, WCHAR const* file);
  /// Writes the value as decimal text.
  bool WritePrivateProfileInt(WCHAR const* section, WCHAR const* key, int value, WCHAR const* file);
  /// Writes `size` bytes as hexadecimal digits with a checksum byte.
  bool WritePrivateProfileStructW(WCHAR const* section, WCHAR const* key, void* data, unsigned int size,
                                  WCHAR const* file);
  /// Replaces the section's entries by a double-null list of "key=value" texts; null removes it.
  bool WritePrivateProfileSectionW(WCHAR const* section, WCHAR const* entries, WCHAR const* file);
};
