// Text services of the Win32 interface: code pages, the printf family over UTF-16 and UTF-8,
// case mapping and comparison, number readers and FormatMessageW.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "tlmwin/types.h"

// Code pages.
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_SYMBOL 42u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

/// The ANSI code page of the host profile ([locale] ansi_code_page, 1252 when unset).
TLM_API UINT GetACP();
/// The OEM code page of the host profile ([locale] oem_code_page, 437 when unset).
TLM_API UINT GetOEMCP();
/// Converts text of a code page to UTF-16; answers the units written (or needed when
/// cchWideChar is 0), 0 with the last error on failure.
TLM_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                LPWSTR lpWideCharStr, int cchWideChar);
/// Converts UTF-16 to text of a code page; answers the bytes written (or needed when
/// cbMultiByte is 0), 0 with the last error on failure.
TLM_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                LPBOOL lpUsedDefaultChar);

// The counted texts that %Z prints (%Z an ANSI_STRING, %wZ a UNICODE_STRING); lengths in bytes.
struct ANSI_STRING {
  USHORT Length;
  USHORT MaximumLength;
  PCHAR Buffer;
};
struct UNICODE_STRING {
  USHORT Length;
  USHORT MaximumLength;
  PWSTR Buffer;
};
using PANSI_STRING = ANSI_STRING*;
using PUNICODE_STRING = UNICODE_STRING*;

#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<std::size_t>(-1))
#endif
#define STRSAFE_MAX_CCH 2147483647

// The printf family of the C run-time over UTF-16 (MS grammar: %s wide, %S narrow UTF-8).
/// Formats into at most `count` units; answers the length, or -1 when the output did not fit
/// (the buffer then holds `count` units and no terminator) or the format is invalid.
TLM_API int _vsnwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, va_list argptr);
TLM_API int _snwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...);
/// The length the formatted output needs, without terminator; -1 for an invalid format.
TLM_API int _vscwprintf(const WCHAR* format, va_list argptr);
TLM_API int _scwprintf(const WCHAR* format, ...);
/// Formats and always terminates; a buffer too small answers -1 and an empty string.
TLM_API int vswprintf_s(WCHAR* buffer, std::size_t numberOfElements, const WCHAR* format, va_list argptr);
TLM_API int swprintf_s(WCHAR* buffer, std::size_t numberOfElements, const WCHAR* format, ...);
/// Formats at most `count` units (or as much as fits with _TRUNCATE) and terminates;
/// answers the length, or -1 when the output was cut.
TLM_API int _vsnwprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, std::size_t count, const WCHAR* format,
                          va_list argptr);
TLM_API int _snwprintf_s(WCHAR* buffer, std::size_t sizeOfBuffer, std::size_t count, const WCHAR* format, ...);
// The same over narrow (UTF-8) text: %s narrow, %S wide.
TLM_API int _vsnprintf(char* buffer, std::size_t count, const char* format, va_list argptr);
TLM_API int _snprintf(char* buffer, std::size_t count, const char* format, ...);
TLM_API int _vscprintf(const char* format, va_list argptr);
TLM_API int _scprintf(const char* format, ...);

/// The user32 formatter: at most 1024 units with the terminator; answers the units stored.
TLM_API int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
TLM_API int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);

/// The strsafe formatters: S_OK, STRSAFE_E_INSUFFICIENT_BUFFER with the cut and terminated
/// text, or STRSAFE_E_INVALID_PARAMETER.
TLM_API HRESULT StringCchVPrintfW(LPWSTR pszDest, std::size_t cchDest, LPCWSTR pszFormat, va_list argList);
TLM_API HRESULT StringCchPrintfW(LPWSTR pszDest, std::size_t cchDest, LPCWSTR pszFormat, ...);
TLM_API HRESULT StringCbVPrintfW(LPWSTR pszDest, std::size_t cbDest, LPCWSTR pszFormat, va_list argList);
TLM_API HRESULT StringCbPrintfW(LPWSTR pszDest, std::size_t cbDest, LPCWSTR pszFormat, ...);

// Case mapping, lengths, copies and comparisons.
/// Upper-cases a text in place and answers it; a pointer whose high word is zero is a single
/// character, answered upper-cased in the same form.
TLM_API LPWSTR CharUpperW(LPWSTR lpsz);
TLM_API LPWSTR CharLowerW(LPWSTR lpsz);
/// Maps `cchLength` units in place; answers the units processed.
TLM_API DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
TLM_API DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
TLM_API WCHAR* _wcsupr(WCHAR* str);
TLM_API WCHAR* _wcslwr(WCHAR* str);
/// Maps in place a text terminated within numberOfElements; 0, or EINVAL (text emptied).
TLM_API int _wcsupr_s(WCHAR* str, std::size_t numberOfElements);
TLM_API int _wcslwr_s(WCHAR* str, std::size_t numberOfElements);
#define _NLSCMPERROR 2147483647
/// Compares after lower-casing each unit: negative, zero or positive; _NLSCMPERROR for null.
TLM_API int _wcsicmp(const WCHAR* string1, const WCHAR* string2);
TLM_API int _wcsnicmp(const WCHAR* string1, const WCHAR* string2, std::size_t count);
/// Compares two texts: -1, 0 or 1; null sorts first.
TLM_API int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
TLM_API int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
/// The length of a text in units; 0 for null.
TLM_API int lstrlenW(LPCWSTR lpString);
/// Copies at most iMaxLength - 1 units and a terminator; answers the destination, null on bad input.
TLM_API LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
#define NORM_IGNORECASE 0x00000001u
#define NORM_IGNORENONSPACE 0x00000002u
#define NORM_IGNORESYMBOLS 0x00000004u
#define SORT_DIGITSASNUMBERS 0x00000008u
#define LINGUISTIC_IGNORECASE 0x00000010u
#define LINGUISTIC_IGNOREDIACRITIC 0x00000020u
#define SORT_STRINGSORT 0x00001000u
#define NORM_IGNOREKANATYPE 0x00010000u
#define NORM_IGNOREWIDTH 0x00020000u
#define NORM_LINGUISTIC_CASING 0x08000000u
#ifndef LOCALE_USER_DEFAULT
#define LOCALE_USER_DEFAULT 0x0400u
#endif
#ifndef LOCALE_SYSTEM_DEFAULT
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#endif
#ifndef LOCALE_INVARIANT
#define LOCALE_INVARIANT 0x007Fu
#endif
#ifndef LOCALE_NAME_INVARIANT
#define LOCALE_NAME_INVARIANT u""
#endif
#ifndef LOCALE_NAME_USER_DEFAULT
#define LOCALE_NAME_USER_DEFAULT nullptr
#endif

struct NLSVERSIONINFO {
  DWORD dwNLSVersionInfoSize;
  DWORD dwNLSVersion;
  DWORD dwDefinedVersion;
  DWORD dwEffectiveId;
  GUID guidCustomVersion;
};
using LPNLSVERSIONINFO = NLSVERSIONINFO*;

/// Compares code units (upper-cased with bIgnoreCase): CSTR_LESS_THAN, CSTR_EQUAL or
/// CSTR_GREATER_THAN; 0 with the last error on bad input. A negative count means zero-terminated.
TLM_API int CompareStringOrdinal(LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2, int cchCount2,
                                 BOOL bIgnoreCase);
/// Compares two texts for a locale (in code-unit order, see the area's README); CSTR_* or 0.
TLM_API int CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                           int cchCount2);
TLM_API int CompareStringEx(LPCWSTR lpLocaleName, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1,
                            LPCWSTR lpString2, int cchCount2, LPNLSVERSIONINFO lpVersionInformation,
                            LPVOID lpReserved, LPARAM lParam);

// Number readers of the C run-time (Windows sizes: long is 32 bits).
/// Reads a decimal integer after white space; saturates with errno ERANGE; 0 when there is none.
TLM_API int _wtoi(const WCHAR* str);
TLM_API LONG _wtol(const WCHAR* str);
TLM_API INT64 _wtoi64(const WCHAR* str);
/// Reads an unsigned 64-bit integer in `base` (0: by prefix); sets *endptr past the digits.
TLM_API UINT64 _wcstoui64(const WCHAR* strSource, WCHAR** endptr, int base);

// Messages.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif
#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#endif
#ifndef LANG_ENGLISH
#define LANG_ENGLISH 0x09
#endif
#ifndef SUBLANG_DEFAULT
#define SUBLANG_DEFAULT 0x01
#endif

/// Formats a message from a string, the system's message table or a module; answers the
/// units stored without terminator, 0 with the last error on failure.
TLM_API DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                             LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);

namespace tlm::platform {

/// Where the conversions of a format take their values from, one request per value in the
/// order of the format. The va_list source serves the C entry points; typed sources serve
/// FormatMessageW's argument arrays and the fuzzing of the engine.
class FormatArgs {
 public:
  virtual ~FormatArgs() = default;
  /// An integer of 32 bits (int, long, short and char promoted), or of 64 bits when `wide`.
  virtual std::uint64_t NextInteger(bool wide) = 0;
  virtual double NextDouble() = 0;
  virtual long double NextLongDouble() = 0;
  /// A zero-terminated UTF-16 text, or null.
  virtual const char16_t* NextWideText() = 0;
  /// A zero-terminated UTF-8 text, or null.
  virtual const char* NextNarrowText() = 0;
  /// A counted text for %wZ / %Z, or null.
  virtual const UNICODE_STRING* NextCountedWideText() = 0;
  virtual const ANSI_STRING* NextCountedNarrowText() = 0;
  /// A pointer that is printed, never followed (%p).
  virtual const void* NextPointer() = 0;
};

/// The values of a C caller's va_list, read in order from a copy of it (the caller's list is
/// not consumed). Callers that must look at the texts a format reads before they are printed
/// (readability, aliasing) override the text readers and call these.
class VaListArgs : public FormatArgs {
 public:
  explicit VaListArgs(va_list args) { va_copy(args_, args); }
  ~VaListArgs() override { va_end(args_); }
  VaListArgs(const VaListArgs&) = delete;
  VaListArgs& operator=(const VaListArgs&) = delete;

  std::uint64_t NextInteger(bool wide) override {
    return wide ? va_arg(args_, unsigned long long) : va_arg(args_, unsigned int);
  }
  double NextDouble() override { return va_arg(args_, double); }
  long double NextLongDouble() override { return va_arg(args_, long double); }
  const char16_t* NextWideText() override { return va_arg(args_, const char16_t*); }
  const char* NextNarrowText() override { return va_arg(args_, const char*); }
  const UNICODE_STRING* NextCountedWideText() override { return va_arg(args_, const UNICODE_STRING*); }
  const ANSI_STRING* NextCountedNarrowText() override { return va_arg(args_, const ANSI_STRING*); }
  const void* NextPointer() override { return va_arg(args_, const void*); }

 private:
  va_list args_;
};

/// Formats `format` with the MS grammar into `buffer`, writing at most `count` units and a
/// terminator when the output is shorter than `count`. Answers the length of the whole output
/// (which may exceed `count`; *truncated then says so), or -1 for an invalid format or an output
/// longer than INT_MAX, the buffer then holding an empty text. A null buffer with a zero count
/// only measures: the length a print of the same format and values gives, by the same grammar.
int FormatW(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs& args,
            bool* truncated = nullptr);
int FormatW(char16_t* buffer, std::size_t count, const char16_t* format, va_list args,
            bool* truncated = nullptr);
/// The same over narrow UTF-8 text, where %s is narrow and %S wide.
int FormatA(char* buffer, std::size_t count, const char* format, FormatArgs& args, bool* truncated = nullptr);
int FormatA(char* buffer, std::size_t count, const char* format, va_list args, bool* truncated = nullptr);

}  // namespace tlm::platform
