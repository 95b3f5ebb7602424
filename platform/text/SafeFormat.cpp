// The Windows formatters over the layer's engine: user32's wsprintfW and the strsafe
// StringCch/StringCb printf family.
#include "tlmwin/errors.h"
#include "tlmwin/text.h"

namespace {

// user32 writes at most this many units, the terminator included.
constexpr std::size_t kWsprintfLimit = 1024;

// Formats into `buffer` of `capacity` units, cutting and terminating; answers the full length or -1.
int FormatCut(LPWSTR buffer, std::size_t capacity, LPCWSTR format, va_list args) {
  std::size_t limit = capacity - 1;
  int length = tlm::platform::FormatW(buffer, limit, format, args);
  if (length < 0) {
    buffer[0] = 0;
    return -1;
  }
  buffer[static_cast<std::size_t>(length) < limit ? static_cast<std::size_t>(length) : limit] = 0;
  return length;
}

HRESULT StrSafePrint(LPWSTR dest, std::size_t cch, LPCWSTR format, va_list args) {
  if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  if (!format) {
    dest[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  int length = FormatCut(dest, cch, format, args);
  if (length < 0) return STRSAFE_E_INVALID_PARAMETER;
  return static_cast<std::size_t>(length) < cch ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

}  // namespace

int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) {
  if (!lpOut || !lpFmt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  int length = FormatCut(lpOut, kWsprintfLimit, lpFmt, arglist);
  if (length < 0) return -1;
  return static_cast<std::size_t>(length) < kWsprintfLimit ? length : static_cast<int>(kWsprintfLimit - 1);
}

int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int r = wvsprintfW(lpOut, lpFmt, args);
  va_end(args);
  return r;
}

HRESULT StringCchVPrintfW(LPWSTR pszDest, std::size_t cchDest, LPCWSTR pszFormat, va_list argList) {
  return StrSafePrint(pszDest, cchDest, pszFormat, argList);
}

HRESULT StringCchPrintfW(LPWSTR pszDest, std::size_t cchDest, LPCWSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  HRESULT hr = StrSafePrint(pszDest, cchDest, pszFormat, args);
  va_end(args);
  return hr;
}

HRESULT StringCbVPrintfW(LPWSTR pszDest, std::size_t cbDest, LPCWSTR pszFormat, va_list argList) {
  return StrSafePrint(pszDest, cbDest / sizeof(WCHAR), pszFormat, argList);
}

HRESULT StringCbPrintfW(LPWSTR pszDest, std::size_t cbDest, LPCWSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  HRESULT hr = StrSafePrint(pszDest, cbDest / sizeof(WCHAR), pszFormat, args);
  va_end(args);
  return hr;
}
