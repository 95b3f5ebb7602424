// The visual order of a line of text for the layer's GDI: GNU FriBidi's bidirectional algorithm
// (right-to-left runs reversed, mirrored brackets), over UTF-16 with surrogate pairs kept whole.
#include <fribidi.h>

#include <string>
#include <vector>

#include "ui/GdiEntries.h"

namespace tlm::platform::ui {

bool VisualOrderWithFribidi(char16_t const* text, int count, bool rightToLeft, std::u16string* out) {
  if (count < 0 || (count > 0 && !text) || !out) return false;
  out->clear();
  if (count == 0) return true;
  std::vector<FriBidiChar> logical;
  logical.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    logical.push_back(c);
  }
  std::vector<FriBidiChar> visual(logical.size());
  FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
  if (!fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()), &base, visual.data(), nullptr,
                       nullptr, nullptr))
    return false;
  for (FriBidiChar c : visual) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
  }
  return true;
}

}  // namespace tlm::platform::ui
