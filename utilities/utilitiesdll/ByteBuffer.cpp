// ByteBuffer: the encodings, the hexadecimal conversions and the walkers over outside bytes.
#include "ByteBuffer.h"

#include <climits>
#include <cstring>
#include <functional>
#include <new>

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

// The source name that the walkers' exceptions carry.
constexpr WCHAR kSourceFile[] = u"utilities\\utilitiesdll\\bytebuffer";

CXString EmptyMessage() { return TalmoUtilities::SafeFormatString(u""); }

// The standard throw with an empty message, this file's source name and the thread's stack.
[[noreturn]] void ThrowNotEnoughBytes(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionNotEnoughBytesForDesiredDataType", &GetExceptionNotEnoughBytesForDesiredDataType,
                        kSourceFile, line, function, EmptyMessage);
}

[[noreturn]] void ThrowInvalidArgument(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionInvalidArgument", &GetExceptionInvalidArgument, kSourceFile, line, function,
                        EmptyMessage);
}

// Reads `size` little-endian bytes at the cursor, or raises as `function` with the cursor unchanged.
std::uint64_t TakeLittleEndian(unsigned char*& position, unsigned int& remaining, unsigned int size,
                               WCHAR const* function, int line) {
  if (remaining < size) ThrowNotEnoughBytes(function, line);
  std::uint64_t value = 0;
  for (unsigned int i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(position[i]) << (8 * i);
  position += size;
  remaining -= size;
  return value;
}

void AppendLittleEndian(ByteBuffer& buffer, std::uint64_t value, unsigned int size) {
  for (unsigned int i = 0; i < size; ++i) buffer.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void AppendUtf16(ByteBuffer& buffer, CXString const& text) {
  const int length = text.GetLength();
  buffer.reserve(buffer.size() + 2 * static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) AppendLittleEndian(buffer, static_cast<std::uint16_t>(text[i]), 2);
}

// Whether [bytes, bytes + count) lies inside the buffer's own storage.
bool Overlaps(ByteBuffer const& buffer, unsigned char const* bytes, std::size_t count) {
  if (buffer.empty() || bytes == nullptr || count == 0) return false;
  std::less<unsigned char const*> lt;
  unsigned char const* begin = buffer.data();
  unsigned char const* end = begin + buffer.size();
  return lt(bytes, end) && lt(begin, bytes + count);
}

// A copy of the buffer as a reading cursor over all its bytes.
struct Cursor {
  explicit Cursor(ByteBuffer const& buffer)
      : position(const_cast<unsigned char*>(buffer.data())), remaining(static_cast<unsigned int>(buffer.size())) {}
  unsigned char* position;
  unsigned int remaining;
};

}  // namespace

ByteBuffer::ByteBuffer(unsigned char const* bytes, DWORD count) { appendLpbyte(bytes, count); }

ByteBuffer::ByteBuffer(CXString const& text) { AppendUtf16(*this, text); }

// ---- Construction from values ---------------------------------------------------------------

ByteBuffer ByteBuffer::createFromLongValue(LONG value) {
  ByteBuffer buffer;
  AppendLittleEndian(buffer, static_cast<std::uint32_t>(value), 4);
  return buffer;
}

ByteBuffer ByteBuffer::createFromIntValue(int value) { return createFromLongValue(value); }

ByteBuffer ByteBuffer::createFromShortValue(SHORT value) { return createFromWordValue(static_cast<WORD>(value)); }

ByteBuffer ByteBuffer::createFromWordValue(WORD value) {
  ByteBuffer buffer;
  AppendLittleEndian(buffer, value, 2);
  return buffer;
}

ByteBuffer ByteBuffer::createFromByteValue(unsigned char value) { return ByteBuffer(1, value); }

ByteBuffer ByteBuffer::createFromBoolValue(bool value) { return createFromByteValue(value ? 1 : 0); }

ByteBuffer ByteBuffer::createFromTime64Value(std::int64_t value) {
  ByteBuffer buffer;
  AppendLittleEndian(buffer, static_cast<std::uint64_t>(value), 8);
  return buffer;
}

ByteBuffer ByteBuffer::createCountedStringFormatFromString(CXString const& text) {
  // A cut count would make the reader take the wrong characters: refuse what does not fit.
  if (text.GetLength() > SHRT_MAX) ThrowInvalidArgument(u"ByteBuffer::createCountedStringFormatFromString", __LINE__);
  ByteBuffer buffer;
  buffer.reserve(2 + 2 * static_cast<std::size_t>(text.GetLength()));
  AppendLittleEndian(buffer, static_cast<std::uint16_t>(text.GetLength()), 2);
  AppendUtf16(buffer, text);
  return buffer;
}

ByteBuffer ByteBuffer::createCountedBytesFormat(ByteBuffer const& bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) ThrowInvalidArgument(u"ByteBuffer::createCountedBytesFormat", __LINE__);
  ByteBuffer buffer;
  buffer.reserve(4 + bytes.size());
  AppendLittleEndian(buffer, static_cast<std::uint32_t>(bytes.size()), 4);
  buffer.insert(buffer.end(), bytes.begin(), bytes.end());
  return buffer;
}

ByteBuffer ByteBuffer::createFromHexBinaryString(CXString const& text) {
  ByteBuffer buffer;
  ConvertHexBinaryStringToByteBuffer(text, buffer, false);
  return buffer;
}

// ---- Reading the whole buffer ---------------------------------------------------------------

LONG ByteBuffer::getAsLongValue() const {
  Cursor c(*this);
  return WalkBufferToGetLong(c.position, c.remaining);
}

int ByteBuffer::getAsIntValue() const {
  Cursor c(*this);
  return WalkBufferToGetInt(c.position, c.remaining);
}

SHORT ByteBuffer::getAsShortValue() const {
  Cursor c(*this);
  return WalkBufferToGetShort(c.position, c.remaining);
}

WORD ByteBuffer::getAsWordValue() const {
  Cursor c(*this);
  return WalkBufferToGetWord(c.position, c.remaining);
}

unsigned char ByteBuffer::getAsByteValue() const {
  Cursor c(*this);
  return WalkBufferToGetByte(c.position, c.remaining);
}

bool ByteBuffer::getAsBoolValue() const {
  Cursor c(*this);
  return WalkBufferToGetBool(c.position, c.remaining);
}

std::int64_t ByteBuffer::getAsTime64Value() const {
  Cursor c(*this);
  return WalkBufferToGetTime64(c.position, c.remaining);
}

CXString ByteBuffer::getAsStringValueFromCountedStringFormat() const {
  Cursor c(*this);
  return WalkBufferToGetCountedString(c.position, c.remaining);
}

CXString ByteBuffer::getAsStringValue() const {
  std::size_t count = size() / 2;
  if (count == 0) return CXString();
  unsigned char const* bytes = data();
  auto unit = [bytes](std::size_t i) {
    return static_cast<WCHAR>(bytes[2 * i] | (static_cast<unsigned>(bytes[2 * i + 1]) << 8));
  };
  if (unit(count - 1) == 0) --count;
  if (count > static_cast<std::size_t>(INT_MAX - 1)) throw std::bad_alloc();
  CXString text;
  WCHAR* out = text.GetBufferSetLength(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) out[i] = unit(i);
  return text;
}

CXString ByteBuffer::getAsStringValueFromAnsiBuffer() const {
  if (empty()) return CXString();
  if (size() > static_cast<std::size_t>(INT_MAX - 1)) throw std::bad_alloc();
  return CXString(reinterpret_cast<char const*>(data()), static_cast<int>(size()));
}

CXString ByteBuffer::getAsHexBinaryString() const { return ConvertByteBufferToHexBinaryString(*this); }

CXString ByteBuffer::GetDumpDisplayString() const { return ConvertByteBufferToHexBinaryString(*this); }

unsigned char* ByteBuffer::getLpbyte() { return data(); }

unsigned char const* ByteBuffer::getLpbyte() const { return data(); }

DWORD ByteBuffer::getDword() const { return static_cast<DWORD>(size()); }

unsigned char* ByteBuffer::copyAsLpbyte(DWORD& size) const {
  auto* block = new unsigned char[empty() ? 1 : this->size()];
  if (empty()) block[0] = 0;
  else std::memcpy(block, data(), this->size());
  size = getDword();
  return block;
}

// ---- Changing the buffer --------------------------------------------------------------------

ByteBuffer& ByteBuffer::setWithLpbyte(unsigned char const* bytes, DWORD count) {
  if (Overlaps(*this, bytes, count)) {
    Base copy(bytes, bytes + count);
    Base::swap(copy);
    return *this;
  }
  clear();
  return appendLpbyte(bytes, count);
}

ByteBuffer& ByteBuffer::appendLpbyte(unsigned char const* bytes, DWORD count) {
  if (count == 0 || bytes == nullptr) return *this;
  if (Overlaps(*this, bytes, count)) {
    const Base copy(bytes, bytes + count);  // growth may move the bytes being appended
    insert(end(), copy.begin(), copy.end());
  } else {
    insert(end(), bytes, bytes + count);
  }
  return *this;
}

ByteBuffer& ByteBuffer::append(ByteBuffer const& bytes) {
  if (&bytes == this) {
    const Base copy(bytes);
    insert(end(), copy.begin(), copy.end());
    return *this;
  }
  insert(end(), bytes.begin(), bytes.end());
  return *this;
}

ByteBuffer& ByteBuffer::append(CXString const& text) {
  AppendUtf16(*this, text);
  return *this;
}

ByteBuffer& ByteBuffer::appendNullChar() {
  AppendLittleEndian(*this, 0, 2);
  return *this;
}

ByteBuffer& ByteBuffer::appendAscii(CXString const& text) {
  if (text.IsEmpty()) return *this;
  const std::vector<char> converted = text.GetAsMultiByte();
  if (converted.size() > 1) insert(end(), converted.begin(), converted.end() - 1);  // without the terminator
  return *this;
}

ByteBuffer& ByteBuffer::initializeFromByteStream(unsigned char*& stream) {
  clear();
  const unsigned count = stream[0] | (static_cast<unsigned>(stream[1]) << 8);
  insert(end(), stream + 2, stream + 2 + count);
  stream += 2 + count;
  return *this;
}

bool ByteBuffer::persistToByteStream(unsigned char*& stream) const {
  // The count has 16 bits: a longer buffer would be cut and its rest read as the next value.
  if (size() > 0xFFFF) ThrowInvalidArgument(u"ByteBuffer::persistToByteStream", __LINE__);
  stream[0] = static_cast<unsigned char>(size());
  stream[1] = static_cast<unsigned char>(size() >> 8);
  if (!empty()) std::memcpy(stream + 2, data(), size());
  stream += 2 + size();
  return true;
}

bool ByteBuffer::persistToByteStream(ByteBuffer& target) const {
  if (size() > 0xFFFF) ThrowInvalidArgument(u"ByteBuffer::persistToByteStream", __LINE__);
  const std::size_t count = size();
  AppendLittleEndian(target, count, 2);
  if (&target == this) {
    const Base copy(begin(), begin() + static_cast<std::ptrdiff_t>(count));
    target.insert(target.end(), copy.begin(), copy.end());
  } else {
    target.insert(target.end(), begin(), end());
  }
  return true;
}

// ---- The walkers ----------------------------------------------------------------------------

LONG ByteBuffer::WalkBufferToGetLong(unsigned char*& position, unsigned int& remaining) {
  return static_cast<LONG>(static_cast<std::uint32_t>(
      TakeLittleEndian(position, remaining, 4, u"ByteBuffer::WalkBufferToGetLong", __LINE__)));
}

int ByteBuffer::WalkBufferToGetInt(unsigned char*& position, unsigned int& remaining) {
  return static_cast<int>(static_cast<std::uint32_t>(
      TakeLittleEndian(position, remaining, 4, u"ByteBuffer::WalkBufferToGetInt", __LINE__)));
}

SHORT ByteBuffer::WalkBufferToGetShort(unsigned char*& position, unsigned int& remaining) {
  return static_cast<SHORT>(static_cast<std::uint16_t>(
      TakeLittleEndian(position, remaining, 2, u"ByteBuffer::WalkBufferToGetShort", __LINE__)));
}

WORD ByteBuffer::WalkBufferToGetWord(unsigned char*& position, unsigned int& remaining) {
  return static_cast<WORD>(TakeLittleEndian(position, remaining, 2, u"ByteBuffer::WalkBufferToGetWord", __LINE__));
}

unsigned char ByteBuffer::WalkBufferToGetByte(unsigned char*& position, unsigned int& remaining) {
  return static_cast<unsigned char>(
      TakeLittleEndian(position, remaining, 1, u"ByteBuffer::WalkBufferToGetByte", __LINE__));
}

bool ByteBuffer::WalkBufferToGetBool(unsigned char*& position, unsigned int& remaining) {
  return TakeLittleEndian(position, remaining, 1, u"ByteBuffer::WalkBufferToGetByte", __LINE__) != 0;
}

std::int64_t ByteBuffer::WalkBufferToGetTime64(unsigned char*& position, unsigned int& remaining) {
  return static_cast<std::int64_t>(
      TakeLittleEndian(position, remaining, 8, u"ByteBuffer::WalkBufferToGetTime64", __LINE__));
}

CXString ByteBuffer::WalkBufferToGetCountedString(unsigned char*& position, unsigned int& remaining) {
  const SHORT count = WalkBufferToGetShort(position, remaining);
  if (count < 0 || remaining < 2u * static_cast<unsigned>(count))
    ThrowNotEnoughBytes(u"ByteBuffer::WalkBufferToGetCountedString", __LINE__);
  CXString text;
  if (count > 0) {
    WCHAR* out = text.GetBufferSetLength(count);
    for (int i = 0; i < count; ++i)
      out[i] = static_cast<WCHAR>(position[2 * i] | (static_cast<unsigned>(position[2 * i + 1]) << 8));
  }
  position += 2u * static_cast<unsigned>(count);
  remaining -= 2u * static_cast<unsigned>(count);
  return text;
}

void ByteBuffer::WalkBufferToGetCountedBytes(unsigned char*& position, unsigned int& remaining, ByteBuffer& target) {
  const LONG count = WalkBufferToGetLong(position, remaining);
  if (count < 0 || remaining < static_cast<unsigned>(count))
    ThrowNotEnoughBytes(u"ByteBuffer::WalkBufferToGetCountedBytes", __LINE__);
  target.setWithLpbyte(position, static_cast<DWORD>(count));
  position += count;
  remaining -= static_cast<unsigned>(count);
}

// ---- Hexadecimal conversions ----------------------------------------------------------------

CXString ByteBuffer::ConvertByteBufferToHexBinaryString(ByteBuffer const& bytes) {
  if (bytes.empty()) return CXString();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX / 2 - 1)) throw std::bad_alloc();
  CXString text;
  WCHAR* out = text.GetBufferSetLength(static_cast<int>(2 * bytes.size()));
  for (unsigned char byte : bytes) {
    ConvertValueToSingleHexChar(byte >> 4, *out++, false, false);
    ConvertValueToSingleHexChar(byte & 0x0F, *out++, false, false);
  }
  return text;
}

bool ByteBuffer::ConvertHexBinaryStringToByteBuffer(CXString const& text, ByteBuffer& target, bool) {
  target.clear();
  const int length = text.GetLength();
  if (length == 0) return true;
  target.reserve(static_cast<std::size_t>(length / 2 + 1));
  int i = 0;
  if (length % 2 != 0) {
    // An odd text is read with a "0" in front: its first digit is a byte of its own.
    unsigned char value = 0;
    if (!ConvertSingleHexCharToValue(text[0], value, false)) {
      target.clear();
      return false;
    }
    target.push_back(value);
    i = 1;
  }
  for (; i < length; i += 2) {
    unsigned char high = 0;
    unsigned char low = 0;
    if (!ConvertSingleHexCharToValue(text[i], high, false) || !ConvertSingleHexCharToValue(text[i + 1], low, false)) {
      target.clear();
      return false;
    }
    target.push_back(static_cast<unsigned char>(high << 4 | low));
  }
  return true;
}

bool ByteBuffer::ConvertValueToSingleHexChar(unsigned int value, WCHAR& digit, bool lowerCase, bool) {
  if (value > 15) {
    digit = u'0';
    return false;
  }
  if (value < 10) digit = static_cast<WCHAR>(u'0' + value);
  else digit = static_cast<WCHAR>((lowerCase ? u'a' : u'A') + (value - 10));
  return true;
}

bool ByteBuffer::ConvertSingleHexCharToValue(WCHAR digit, unsigned char& value, bool) {
  if (digit >= u'0' && digit <= u'9') value = static_cast<unsigned char>(digit - u'0');
  else if (digit >= u'a' && digit <= u'f') value = static_cast<unsigned char>(digit - u'a' + 10);
  else if (digit >= u'A' && digit <= u'F') value = static_cast<unsigned char>(digit - u'A' + 10);
  else {
    value = 0;
    return false;
  }
  return true;
}

void ByteBuffer::dumpAsCharacters() const {}

void ByteBuffer::DumpAsHexBinary() const {}
