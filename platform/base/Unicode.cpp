// UTF-8/UTF-16 conversion and simple case mapping.
#include "tlmwin/unicode.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "text/Utf8.h"

namespace tlm::platform {
namespace {

// The code-point steps are the text area's, so both areas read and write UTF-8 alike.
using text::AppendUtf16;
using text::DecodeUtf16;
using text::EncodeUtf8;
constexpr char32_t kReplacement = text::kReplacementChar;

// The locale whose case tables map code units; C.UTF-8 knows all of Unicode and does not
// depend on the user's LC_CTYPE.
locale_t CaseLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
    } else {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    char32_t cp = b & (0x3F >> extra);
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      if (i + j >= n || (p[i + j] & 0xC0) != 0x80) break;
      cp = (cp << 6) | (p[i + j] & 0x3F);
    }
    bool complete = j == static_cast<std::size_t>(extra) + 1;
    bool valid = complete && !(extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
                 !(extra == 3 && (cp < 0x10000 || cp > 0x10FFFF));
    AppendUtf16(out, valid ? cp : kReplacement);
    i += j;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t used = 1;
    bool valid = true;
    char32_t c = DecodeUtf16(text.data() + i, text.size() - i, &used, &valid);
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(EncodeUtf8(c, bytes)));
    i += used;
  }
  return out;
}

std::size_t StrLen16(const char16_t* text) {
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

std::u16string_view View16(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

char16_t UpcaseChar(char16_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t u = towupper_l(static_cast<wint_t>(c), CaseLocale());
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t DowncaseChar(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t u = towlower_l(static_cast<wint_t>(c), CaseLocale());
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

std::u16string Upcase(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = UpcaseChar(c);
  return out;
}

std::u16string Downcase(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = DowncaseChar(c);
  return out;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = UpcaseChar(a[i]), y = UpcaseChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool IsControlOrInvisibleFormat(char32_t c) {
  // Inclusive ranges, in order: the controls, then the format characters (general category Cf)
  // that are default-ignorable, which hold the whole Bidi_Control set.
  static constexpr char32_t kRanges[][2] = {
      {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x061C, 0x061C},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  for (const auto& range : kRanges)
    if (c >= range[0] && c <= range[1]) return true;
  return false;
}

bool IsShownAsWritten(std::u16string_view name) {
  auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (high(name[i]) && i + 1 < name.size() && low(name[i + 1])) {
      c = 0x10000 + ((static_cast<char32_t>(name[i] - 0xD800) << 10) | (name[i + 1] - 0xDC00));
      ++i;
    } else if (high(name[i]) || low(name[i])) {
      return false;  // a lone surrogate has no text of its own: it would show as U+FFFD
    }
    if (IsControlOrInvisibleFormat(c)) return false;
  }
  return true;
}

}  // namespace tlm::platform
