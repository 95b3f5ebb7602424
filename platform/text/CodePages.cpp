// GetACP/GetOEMCP from the host profile and MultiByteToWideChar/WideCharToMultiByte with the
// Windows size protocol, flag rules and error codes, over the codecs of the code pages.
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/Codec.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"

namespace {

using tlm::platform::text::CodecFor;

UINT ProfileCodePage(const char* key, UINT fallback) {
  std::string value = tlm::platform::HostProfile::Get("locale", key);
  char* end = nullptr;
  unsigned long n = std::strtoul(value.c_str(), &end, 10);
  if (value.empty() || *end != 0 || n == 0 || n > 65535) return fallback;
  return static_cast<UINT>(n);
}

UINT Resolve(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    default: return codePage;
  }
}

// Pages whose conversions take no flags but the error flag (UTF-8, GB18030) or none at all.
bool TakesOnlyErrorFlag(UINT cp) { return cp == CP_UTF8 || cp == 54936; }
bool TakesNoFlags(UINT cp) { return cp == CP_UTF7 || (cp >= 50220 && cp <= 50229) || cp == 52936 || cp == 42; }
// UTF-16 and UTF-32 are not byte code pages for these calls.
bool IsUnicodePage(UINT cp) { return cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001; }

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Hands the converted text to the caller: its size for a zero capacity, else a copy when it fits.
template <class CharT>
int Deliver(const std::basic_string<CharT>& text, CharT* out, int capacity) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return Fail(ERROR_ARITHMETIC_OVERFLOW);
  int size = static_cast<int>(text.size());
  if (capacity == 0) return size;
  if (size > capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, text.data(), text.size() * sizeof(CharT));
  return size;
}

DWORD CheckDecodeFlags(UINT cp, DWORD flags) {
  constexpr DWORD kKnown = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  if (flags & ~kKnown) return ERROR_INVALID_FLAGS;
  if ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)) return ERROR_INVALID_FLAGS;
  if (TakesOnlyErrorFlag(cp) && (flags & ~MB_ERR_INVALID_CHARS)) return ERROR_INVALID_FLAGS;
  if (TakesNoFlags(cp) && flags) return ERROR_INVALID_FLAGS;
  return ERROR_SUCCESS;
}

DWORD CheckEncodeFlags(UINT cp, DWORD flags, bool defaultGiven) {
  constexpr DWORD kKnown = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_ERR_INVALID_CHARS |
                           WC_NO_BEST_FIT_CHARS;
  if (flags & ~kKnown) return ERROR_INVALID_FLAGS;
  if (TakesOnlyErrorFlag(cp) || TakesNoFlags(cp)) {
    if (TakesOnlyErrorFlag(cp) ? (flags & ~WC_ERR_INVALID_CHARS) : flags) return ERROR_INVALID_FLAGS;
    // These pages have no default character to ask for or report.
    if (defaultGiven) return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
  }
  if (flags & WC_ERR_INVALID_CHARS) return ERROR_INVALID_FLAGS;
  return ERROR_SUCCESS;
}

}  // namespace

UINT GetACP() { return ProfileCodePage("ansi_code_page", 1252); }

UINT GetOEMCP() { return ProfileCodePage("oem_code_page", 437); }

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr) ||
      static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))
    return Fail(ERROR_INVALID_PARAMETER);
  UINT cp = Resolve(CodePage);
  if (IsUnicodePage(cp)) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD e = CheckDecodeFlags(cp, dwFlags)) return Fail(e);
  const auto* codec = CodecFor(cp);
  if (!codec) return Fail(ERROR_INVALID_PARAMETER);
  // A length of -1 takes the terminator along.
  std::size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
  std::u16string text;
  if (!codec->Decode(std::string_view(lpMultiByteStr, length), dwFlags & MB_ERR_INVALID_CHARS, text))
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(text, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr) ||
      static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr))
    return Fail(ERROR_INVALID_PARAMETER);
  UINT cp = Resolve(CodePage);
  if (IsUnicodePage(cp)) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD e = CheckEncodeFlags(cp, dwFlags, lpDefaultChar || lpUsedDefaultChar)) return Fail(e);
  const auto* codec = CodecFor(cp);
  if (!codec) return Fail(ERROR_INVALID_PARAMETER);
  std::size_t length = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                                         : static_cast<std::size_t>(cchWideChar);
  std::string text;
  bool usedDefault = false;
  std::string_view defaultChar = lpDefaultChar ? std::string_view(lpDefaultChar) : std::string_view();
  if (!codec->Encode(std::u16string_view(lpWideCharStr, length), dwFlags & WC_ERR_INVALID_CHARS, defaultChar, text,
                     &usedDefault))
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  int size = Deliver(text, lpMultiByteStr, cbMultiByte);
  if (size && lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  return size;
}
