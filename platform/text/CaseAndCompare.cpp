// Case mapping (CharUpperW, _wcsupr ...), lengths and copies (lstrlenW, lstrcpynW) and the
// comparisons (_wcsicmp, lstrcmpiW, CompareStringOrdinal, CompareStringW/Ex) of UTF-16 texts.
#include <cerrno>
#include <string>

#include "tlmwin/errors.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::DowncaseChar;
using tlm::platform::UpcaseChar;

using MapFn = char16_t (*)(char16_t);

enum class Fold { None, Upper, Lower };

char16_t FoldChar(char16_t c, Fold fold) {
  switch (fold) {
    case Fold::Upper: return UpcaseChar(c);
    case Fold::Lower: return DowncaseChar(c);
    default: return c;
  }
}

// Ordinal comparison of two counted texts after folding: negative, zero or positive.
int CompareUnits(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb, Fold fold) {
  std::size_t n = na < nb ? na : nb;
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = FoldChar(a[i], fold), y = FoldChar(b[i], fold);
    if (x != y) return x < y ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

std::size_t Length(const char16_t* s) { return std::char_traits<char16_t>::length(s); }

int ToCstr(int order) { return order < 0 ? CSTR_LESS_THAN : (order == 0 ? CSTR_EQUAL : CSTR_GREATER_THAN); }

LPWSTR MapText(LPWSTR text, MapFn map) {
  // A pointer below 64K is one character carried in the pointer itself.
  auto value = reinterpret_cast<ULONG_PTR>(text);
  if ((value >> 16) == 0) return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(map(static_cast<char16_t>(value))));
  for (WCHAR* p = text; *p; ++p) *p = map(*p);
  return text;
}

DWORD MapBuffer(LPWSTR text, DWORD count, MapFn map) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (DWORD i = 0; i < count; ++i) text[i] = map(text[i]);
  return count;
}

int MapTerminated(WCHAR* str, std::size_t size, MapFn map) {
  if (!str || size == 0) return EINVAL;
  std::size_t n = 0;
  while (n < size && str[n]) ++n;
  if (n == size) {
    str[0] = 0;
    return EINVAL;
  }
  for (std::size_t i = 0; i < n; ++i) str[i] = map(str[i]);
  return 0;
}

// The compared lengths of CompareString*: a negative count means zero-terminated.
bool Counted(LPCWSTR s, int count, std::size_t* length) {
  if (!s) return false;
  *length = count < 0 ? Length(s) : static_cast<std::size_t>(count);
  return true;
}

constexpr DWORD kCompareFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | SORT_DIGITSASNUMBERS |
                                LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC | SORT_STRINGSORT |
                                NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | NORM_LINGUISTIC_CASING;

// The locale comparison: the code units in order, lower-cased when case is ignored.
int CompareForLocale(DWORD flags, LPCWSTR s1, int c1, LPCWSTR s2, int c2) {
  if (flags & ~kCompareFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::size_t n1, n2;
  if (!Counted(s1, c1, &n1) || !Counted(s2, c2, &n2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Fold fold = (flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)) ? Fold::Lower : Fold::None;
  return ToCstr(CompareUnits(s1, n1, s2, n2, fold));
}

}  // namespace

LPWSTR CharUpperW(LPWSTR lpsz) { return MapText(lpsz, UpcaseChar); }

LPWSTR CharLowerW(LPWSTR lpsz) { return MapText(lpsz, DowncaseChar); }

DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) { return MapBuffer(lpsz, cchLength, UpcaseChar); }

DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) { return MapBuffer(lpsz, cchLength, DowncaseChar); }

WCHAR* _wcsupr(WCHAR* str) {
  if (!str) {
    errno = EINVAL;
    return nullptr;
  }
  for (WCHAR* p = str; *p; ++p) *p = UpcaseChar(*p);
  return str;
}

WCHAR* _wcslwr(WCHAR* str) {
  if (!str) {
    errno = EINVAL;
    return nullptr;
  }
  for (WCHAR* p = str; *p; ++p) *p = DowncaseChar(*p);
  return str;
}

int _wcsupr_s(WCHAR* str, std::size_t numberOfElements) {
  int e = MapTerminated(str, numberOfElements, UpcaseChar);
  if (e) errno = e;
  return e;
}

int _wcslwr_s(WCHAR* str, std::size_t numberOfElements) {
  int e = MapTerminated(str, numberOfElements, DowncaseChar);
  if (e) errno = e;
  return e;
}

int _wcsicmp(const WCHAR* string1, const WCHAR* string2) {
  if (!string1 || !string2) {
    errno = EINVAL;
    return _NLSCMPERROR;
  }
  return CompareUnits(string1, Length(string1), string2, Length(string2), Fold::Lower);
}

int _wcsnicmp(const WCHAR* string1, const WCHAR* string2, std::size_t count) {
  if (count == 0) return 0;
  if (!string1 || !string2) {
    errno = EINVAL;
    return _NLSCMPERROR;
  }
  std::size_t n1 = 0, n2 = 0;
  while (n1 < count && string1[n1]) ++n1;
  while (n2 < count && string2[n2]) ++n2;
  return CompareUnits(string1, n1, string2, n2, Fold::Lower);
}

int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return lpString1 ? 1 : (lpString2 ? -1 : 0);
  return CompareUnits(lpString1, Length(lpString1), lpString2, Length(lpString2), Fold::None);
}

int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return lpString1 ? 1 : (lpString2 ? -1 : 0);
  return CompareUnits(lpString1, Length(lpString1), lpString2, Length(lpString2), Fold::Lower);
}

int lstrlenW(LPCWSTR lpString) { return lpString ? static_cast<int>(Length(lpString)) : 0; }

LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2 || iMaxLength < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (iMaxLength == 0) return lpString1;
  int i = 0;
  for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = 0;
  return lpString1;
}

int CompareStringOrdinal(LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2, int cchCount2, BOOL bIgnoreCase) {
  std::size_t n1, n2;
  if (!Counted(lpString1, cchCount1, &n1) || !Counted(lpString2, cchCount2, &n2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return ToCstr(CompareUnits(lpString1, n1, lpString2, n2, bIgnoreCase ? Fold::Upper : Fold::None));
}

int CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                   int cchCount2) {
  return CompareForLocale(dwCmpFlags, lpString1, cchCount1, lpString2, cchCount2);
}

int CompareStringEx(LPCWSTR lpLocaleName, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                    int cchCount2, LPNLSVERSIONINFO lpVersionInformation, LPVOID lpReserved, LPARAM lParam) {
  if (lpReserved || lParam) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CompareForLocale(dwCmpFlags, lpString1, cchCount1, lpString2, cchCount2);
}
