// The C run-time's printf entry points (_vsnwprintf, swprintf_s, _snwprintf_s, _vsnprintf ...)
// over the layer's engine, each with the MS contract for short buffers and bad arguments.
#include <cerrno>
#include <climits>

#include "tlmwin/text.h"

namespace {

using tlm::platform::FormatA;
using tlm::platform::FormatW;

int Engine(char16_t* buffer, std::size_t count, const char16_t* format, va_list args) {
  return FormatW(buffer, count, format, args);
}
int Engine(char* buffer, std::size_t count, const char* format, va_list args) {
  return FormatA(buffer, count, format, args);
}

// _vsnwprintf and _vsnprintf: no terminator when the output fills the buffer exactly, -1 when
// it does not fit; a null buffer with a zero count measures.
template <class CharT>
int CountedPrint(CharT* buffer, std::size_t count, const CharT* format, va_list args) {
  if (!format || (!buffer && count)) {
    errno = EINVAL;
    return -1;
  }
  int length = Engine(buffer, count, format, args);
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  if (buffer && static_cast<std::size_t>(length) > count) return -1;
  return length;
}

template <class CharT>
int MeasurePrint(const CharT* format, va_list args) {
  if (!format) {
    errno = EINVAL;
    return -1;
  }
  int length = Engine(static_cast<CharT*>(nullptr), 0, format, args);
  if (length < 0) errno = EINVAL;
  return length;
}

// Formats at most `limit` units into a buffer of more than `limit` and terminates after them.
template <class CharT>
int PrintTerminated(CharT* buffer, std::size_t limit, const CharT* format, va_list args) {
  int length = Engine(buffer, limit, format, args);
  if (length >= 0) buffer[static_cast<std::size_t>(length) < limit ? static_cast<std::size_t>(length) : limit] = 0;
  return length;
}

}  // namespace

int _vsnwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, va_list argptr) {
  return CountedPrint(buffer, count, format, argptr);
}

int _snwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return r;
}

int _vscwprintf(const WCHAR* format, va_list argptr) { return MeasurePrint(format, argptr); }

int _scwprintf(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vscwprintf(format, args);
  va_end(args);
  return r;
}

int vswprintf_s(WCHAR* buffer, std::size_t numberOfElements, const WCHAR* format, va_list argptr) {
  if (!buffer || numberOfElements == 0) {
    errno = EINVAL;
    return -1;
  }
  if (!format) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  int length = PrintTerminated(buffer, numberOfElements - 1, format, argptr);
  if (length < 0 || static_cast<std::size_t>(length) >= numberOfElements) {
    buffer[0] = 0;
    errno = length < 0 ? EINVAL : ERANGE;
    return -1;
  }
  return length;
}

int swprintf_s(WCHAR* buffer, std::size_t numberOfElements, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vswprintf_s(buffer, numberOfElements, format, args);
  va_end(args);
  return r;
}

int _vsnwprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, std::size_t count, const WCHAR* format, va_list argptr) {
  if (!buffer && sizeOfBuffer == 0 && count == 0) return 0;
  if (!buffer || sizeOfBuffer == 0) {
    errno = EINVAL;
    return -1;
  }
  if (!format) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  bool truncating = count == _TRUNCATE;
  // With an explicit count the output may be cut to `count`, but that must fit the buffer.
  std::size_t limit = truncating || count >= sizeOfBuffer ? sizeOfBuffer - 1 : count;
  int length = PrintTerminated(buffer, limit, format, argptr);
  if (length < 0) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  auto n = static_cast<std::size_t>(length);
  if (n <= limit) return length;
  if (truncating || count < sizeOfBuffer) return -1;  // cut and terminated
  buffer[0] = 0;
  errno = ERANGE;
  return -1;
}

int _snwprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, std::size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnwprintf_s(buffer, sizeOfBuffer, count, format, args);
  va_end(args);
  return r;
}

int _vsnprintf(char* buffer, std::size_t count, const char* format, va_list argptr) {
  return CountedPrint(buffer, count, format, argptr);
}

int _snprintf(char* buffer, std::size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return r;
}

int _vscprintf(const char* format, va_list argptr) { return MeasurePrint(format, argptr); }

int _scprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vscprintf(format, args);
  va_end(args);
  return r;
}
