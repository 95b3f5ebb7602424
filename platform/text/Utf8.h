// UTF-8 and UTF-16 code-point steps shared by the formatter and the code-page conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tlm::platform::text {

constexpr char32_t kReplacementChar = 0xFFFD;

/// Decodes one code point from `s` (at most `avail` bytes, or until a zero byte when
/// `avail` is SIZE_MAX). An ill-formed sequence answers U+FFFD for its maximal subpart, as
/// Unicode recommends, and clears *valid. *used receives the bytes consumed (at least 1).
inline char32_t DecodeUtf8(const unsigned char* s, std::size_t avail, std::size_t* used, bool* valid) {
  unsigned char b = s[0];
  *used = 1;
  *valid = true;
  if (b < 0x80) return b;
  int need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    *valid = false;
    return kReplacementChar;
  }
  char32_t cp = b & (0x3F >> need);
  for (int i = 0; i < need; ++i) {
    std::size_t at = static_cast<std::size_t>(i) + 1;
    if (at >= avail) {
      *valid = false;
      return kReplacementChar;
    }
    unsigned char c = s[at];
    bool fits = i == 0 ? (c >= lo && c <= hi) : (c & 0xC0) == 0x80;
    if (!fits) {
      *valid = false;
      return kReplacementChar;
    }
    cp = (cp << 6) | (c & 0x3F);
    *used = at + 1;
  }
  return cp;
}

/// Writes the UTF-8 form of `cp` (a scalar value) into `out`; answers its length.
inline int EncodeUtf8(char32_t cp, char out[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

/// Decodes one code point from UTF-16 (at most `avail` units); an unpaired surrogate answers
/// U+FFFD and clears *valid. *used receives the units consumed.
inline char32_t DecodeUtf16(const char16_t* s, std::size_t avail, std::size_t* used, bool* valid) {
  char16_t c = s[0];
  *used = 1;
  *valid = true;
  if (c < 0xD800 || c > 0xDFFF) return c;
  if (c <= 0xDBFF && avail > 1 && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    *used = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[1] - 0xDC00);
  }
  *valid = false;
  return kReplacementChar;
}

/// The UTF-16 units of `cp`: 1 or 2.
inline int Utf16Units(char32_t cp) { return cp < 0x10000 ? 1 : 2; }

inline void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace tlm::platform::text
