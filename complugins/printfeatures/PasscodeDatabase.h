// PasscodeDatabase: the byte format of the user's list of remembered passcodes ("PasscodeDatabase"),
// read within the value's length and written back in the same form.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"

/// One remembered passcode: printers refer to it by its index; the passcode stays sealed.
struct PasscodeEntry {
  std::uint32_t index = 0;
  CXString name;
  ByteBuffer passcode;
};

/// Little-endian, no padding: the entry count, then per entry its index, the name's byte length
/// and UTF-16LE name, the sealed passcode's byte length and bytes (lengths are 16-bit).
class PasscodeDatabase {
 public:
  /// The entries of a stored value. The value comes from the registry, so it may be cut short or
  /// damaged: reading stops at the first entry that would run past the end, keeping those before.
  static std::vector<PasscodeEntry> Read(ByteBuffer const& value);
  /// The stored form of the entries; a name or passcode longer than 65535 bytes is cut to fit.
  static ByteBuffer Write(std::vector<PasscodeEntry> const& entries);
};
