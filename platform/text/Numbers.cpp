// The C run-time's number readers over UTF-16 (_wtoi, _wtol, _wtoi64, _wcstoui64), with the
// Windows sizes (long is 32 bits) and saturation on overflow.
#include <cerrno>
#include <cstdint>

#include "tlmwin/text.h"

namespace {

struct Reading {
  std::uint64_t magnitude = 0;
  bool negative = false;
  bool overflow = false;
  bool any = false;          // digits were found
  const WCHAR* end = nullptr;  // past the last digit
};

bool IsSpace(WCHAR c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Reads white space, a sign, a base prefix where `base` allows it, and digits.
Reading Read(const WCHAR* s, int base) {
  Reading r;
  const WCHAR* p = s;
  while (IsSpace(*p)) ++p;
  if (*p == '-' || *p == '+') r.negative = *p++ == '-';
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  const auto b = static_cast<std::uint64_t>(base);
  for (; DigitValue(*p) < base; ++p) {
    r.any = true;
    auto digit = static_cast<std::uint64_t>(DigitValue(*p));
    if (r.magnitude > (UINT64_MAX - digit) / b) r.overflow = true;
    else r.magnitude = r.magnitude * b + digit;
  }
  r.end = r.any ? p : s;
  return r;
}

// A signed reading clamped to [-limit-1, limit], errno ERANGE when clamped.
std::int64_t Signed(const WCHAR* s, std::uint64_t limit) {
  if (!s) {
    errno = EINVAL;
    return 0;
  }
  Reading r = Read(s, 10);
  std::uint64_t bound = r.negative ? limit + 1 : limit;
  if (r.overflow || r.magnitude > bound) {
    errno = ERANGE;
    r.magnitude = bound;
  }
  if (!r.negative) return static_cast<std::int64_t>(r.magnitude);
  return r.magnitude == limit + 1 ? -static_cast<std::int64_t>(limit) - 1 : -static_cast<std::int64_t>(r.magnitude);
}

}  // namespace

int _wtoi(const WCHAR* str) { return static_cast<int>(Signed(str, INT32_MAX)); }

LONG _wtol(const WCHAR* str) { return static_cast<LONG>(Signed(str, INT32_MAX)); }

INT64 _wtoi64(const WCHAR* str) { return Signed(str, INT64_MAX); }

UINT64 _wcstoui64(const WCHAR* strSource, WCHAR** endptr, int base) {
  if (!strSource || base < 0 || base == 1 || base > 36) {
    if (endptr) *endptr = const_cast<WCHAR*>(strSource);
    errno = EINVAL;
    return 0;
  }
  Reading r = Read(strSource, base);
  if (endptr) *endptr = const_cast<WCHAR*>(r.end);
  if (r.overflow) {
    errno = ERANGE;
    return UINT64_MAX;
  }
  return r.negative ? 0 - r.magnitude : r.magnitude;
}
