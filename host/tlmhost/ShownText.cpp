// Checking UTF-8 that tlmhost takes in, and escaping the text it shows.
#include "ShownText.h"

#include <cstdio>

#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

// Decodes the code point at `text[i]`, moving `i` past it; false (i unmoved) for a byte that
// begins no well-formed sequence.
bool Decode(std::string_view text, std::size_t& i, char32_t& c) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    c = lead;
    ++i;
    return true;
  }
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return false;
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point are not UTF-8.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
  c = value;
  i += length;
  return true;
}

std::string Escape(const char* format, unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::optional<std::size_t> InvalidUtf8At(std::string_view text) {
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();)
    if (!Decode(text, i, c)) return i;
  return std::nullopt;
}

bool IsControlInName(char32_t c) { return platform::IsControlOrInvisibleFormat(c); }

bool HoldsControl(std::string_view text) {
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();)
    if (!Decode(text, i, c) || IsControlInName(c)) return true;
  return false;
}

std::string ShownText(std::string_view text, bool escapeBackslash) {
  std::string shown;
  shown.reserve(text.size());
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    if (!Decode(text, i, c)) {
      shown += Escape("\\x%02X", static_cast<unsigned char>(text[i++]));
      continue;
    }
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\\' && escapeBackslash) {
      shown += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      shown += Escape("\\x%02X", static_cast<unsigned>(c));
    } else if (IsControlInName(c)) {
      shown += Escape(c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
    } else {
      shown.append(text.substr(start, i - start));
    }
  }
  return shown;
}

}  // namespace tlm::host
