// ByteBuffer: the growable byte sequence of every binary value, with its little-endian encodings,
// hexadecimal text and the walkers that read one value from a byte range and move a cursor.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

/// A vector of bytes with the system's fixed encodings. Every multi-byte value is little-endian.
class ByteBuffer : public std::vector<unsigned char> {
 public:
  using Base = std::vector<unsigned char>;

  ByteBuffer() = default;
  explicit ByteBuffer(Base::allocator_type const& allocator) : Base(allocator) {}
  ByteBuffer(Base::size_type count, unsigned char fill) : Base(count, fill) {}
  ByteBuffer(Base::const_iterator first, Base::const_iterator last) : Base(first, last) {}
  ByteBuffer(ByteBuffer const&) = default;
  ByteBuffer(ByteBuffer&&) noexcept = default;
  /// A copy of `count` bytes.
  ByteBuffer(unsigned char const* bytes, DWORD count);
  /// The string's characters as UTF-16 bytes, two per character, no terminator.
  explicit ByteBuffer(CXString const& text);
  ByteBuffer& operator=(ByteBuffer const&) = default;
  ByteBuffer& operator=(ByteBuffer&&) noexcept = default;

  /// The 4-byte encoding (one operation under two names).
  static ByteBuffer createFromLongValue(LONG value);
  static ByteBuffer createFromIntValue(int value);
  /// The 2-byte encoding.
  static ByteBuffer createFromShortValue(SHORT value);
  static ByteBuffer createFromWordValue(WORD value);
  /// One byte; a bool is written as 0 or 1.
  static ByteBuffer createFromByteValue(unsigned char value);
  static ByteBuffer createFromBoolValue(bool value);
  /// The 8 bytes of a 64-bit time.
  static ByteBuffer createFromTime64Value(std::int64_t value);
  /// A signed 16-bit character count, then the characters. A string longer than 32,767
  /// characters does not fit the count and raises ExceptionInvalidArgument.
  static ByteBuffer createCountedStringFormatFromString(CXString const& text);
  /// A signed 32-bit byte count, then the bytes; a buffer beyond that count raises
  /// ExceptionInvalidArgument.
  static ByteBuffer createCountedBytesFormat(ByteBuffer const& bytes);
  /// The bytes of a hexadecimal text; a text that does not convert gives an empty buffer.
  static ByteBuffer createFromHexBinaryString(CXString const& text);

  /// The value read from the start of the buffer by the matching walker (which raises when the
  /// buffer is too short).
  LONG getAsLongValue() const;
  int getAsIntValue() const;
  SHORT getAsShortValue() const;
  WORD getAsWordValue() const;
  unsigned char getAsByteValue() const;
  bool getAsBoolValue() const;
  std::int64_t getAsTime64Value() const;
  CXString getAsStringValueFromCountedStringFormat() const;
  /// The bytes as UTF-16 characters (an odd last byte ignored), less a last character that is 0.
  CXString getAsStringValue() const;
  /// All bytes converted with the system ANSI code page; 0 bytes stay as 0 characters.
  CXString getAsStringValueFromAnsiBuffer() const;
  /// Two upper-case hexadecimal digits per byte (one operation under two names).
  CXString getAsHexBinaryString() const;
  CXString GetDumpDisplayString() const;
  /// The first byte (null for a buffer that never held one).
  unsigned char* getLpbyte();
  unsigned char const* getLpbyte() const;
  /// The size as an unsigned 32-bit count.
  DWORD getDword() const;
  /// A new block (at least one byte, freed by the caller with delete[]) holding a copy of the
  /// bytes; `size` receives their number.
  unsigned char* copyAsLpbyte(DWORD& size) const;

  /// Replaces the content with `count` bytes.
  ByteBuffer& setWithLpbyte(unsigned char const* bytes, DWORD count);
  /// Appends `count` bytes.
  ByteBuffer& appendLpbyte(unsigned char const* bytes, DWORD count);
  ByteBuffer& append(ByteBuffer const& bytes);
  /// Appends the characters as UTF-16 bytes, no terminator.
  ByteBuffer& append(CXString const& text);
  /// Appends one UTF-16 terminator (two 0 bytes).
  ByteBuffer& appendNullChar();
  /// Appends the ANSI conversion of the text without terminator (nothing on failure).
  ByteBuffer& appendAscii(CXString const& text);
  /// Replaces the content with the persisted form at `stream` (16-bit count, then the bytes) and
  /// moves `stream` past it. The caller guarantees a complete form at `stream`.
  ByteBuffer& initializeFromByteStream(unsigned char*& stream);
  /// Writes the persisted form at `stream` (room for 2 + size bytes) and moves `stream` past it.
  /// A buffer of more than 65,535 bytes raises ExceptionInvalidArgument and writes nothing.
  bool persistToByteStream(unsigned char*& stream) const;
  /// Appends the persisted form to `target`, under the same limit.
  bool persistToByteStream(ByteBuffer& target) const;

  /// The walkers: each needs its bytes in the cursor (`position`, `remaining`), reads them,
  /// advances the position and lowers the count. Too few bytes raise
  /// ExceptionNotEnoughBytesForDesiredDataType with the cursor unchanged.
  static LONG WalkBufferToGetLong(unsigned char*& position, unsigned int& remaining);
  static int WalkBufferToGetInt(unsigned char*& position, unsigned int& remaining);
  static SHORT WalkBufferToGetShort(unsigned char*& position, unsigned int& remaining);
  static WORD WalkBufferToGetWord(unsigned char*& position, unsigned int& remaining);
  static unsigned char WalkBufferToGetByte(unsigned char*& position, unsigned int& remaining);
  static bool WalkBufferToGetBool(unsigned char*& position, unsigned int& remaining);
  static std::int64_t WalkBufferToGetTime64(unsigned char*& position, unsigned int& remaining);
  /// A 16-bit count, then that many characters. When the characters are missing (or the count is
  /// negative) the cursor stands after the count.
  static CXString WalkBufferToGetCountedString(unsigned char*& position, unsigned int& remaining);
  /// A 32-bit count, then that many bytes into `target`. When the bytes are missing (or the count
  /// is negative) the cursor stands after the count.
  static void WalkBufferToGetCountedBytes(unsigned char*& position, unsigned int& remaining, ByteBuffer& target);

  /// Two upper-case hexadecimal digits per byte, high nibble first.
  static CXString ConvertByteBufferToHexBinaryString(ByteBuffer const& bytes);
  /// Reads a hexadecimal text (odd length: a leading 0 is assumed) into `target`; false, with
  /// `target` empty, at the first character that is not a hexadecimal digit.
  static bool ConvertHexBinaryStringToByteBuffer(CXString const& text, ByteBuffer& target, bool flag);
  /// 0 to 15 as a hexadecimal digit; false and "0" above 15.
  static bool ConvertValueToSingleHexChar(unsigned int value, WCHAR& digit, bool lowerCase, bool flag);
  /// A hexadecimal digit's value; false and 0 for any other character.
  static bool ConvertSingleHexCharToValue(WCHAR digit, unsigned char& value, bool flag);

  /// Diagnostic hooks; do nothing.
  void dumpAsCharacters() const;
  void DumpAsHexBinary() const;
};
