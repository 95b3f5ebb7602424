// DrawTextW: text laid out in a rectangle with the selected font's advances and line height,
// broken at spaces, each line put in visual order and drawn (or only measured) line by line.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "GdiDc.h"
#include "tlmwin/errors.h"
#include "tlmwin/gdi.h"

namespace {

// A line of the text as the part of the shown text it covers.
struct LineSpan {
  std::size_t start, length;
};

// The text as shown: "&" prefixes taken out ("&&" is one "&").
std::u16string WithoutPrefixes(std::u16string_view text, bool prefixes) {
  if (!prefixes) return std::u16string(text);
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') ++i;
      else continue;
    }
    shown.push_back(text[i]);
  }
  return shown;
}

// The width of a part of the text in the DC's font (0 when it cannot be measured).
int WidthOf(HDC hdc, std::u16string_view part) {
  SIZE size{0, 0};
  if (part.empty() || !GetTextExtentPoint32W(hdc, part.data(), static_cast<int>(part.size()), &size)) return 0;
  return size.cx;
}

// The hard lines of the text (ended by CR, LF or CR LF).
std::vector<LineSpan> HardLines(std::u16string_view text) {
  std::vector<LineSpan> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
      lines.push_back({start, i - start});
      if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

// Breaks one hard line at spaces so that each part fits `available`; the spaces at a break are
// dropped. Words are measured once each: the layer's text has no kerning across words, so a
// line's width is the sum of its words' and spaces' widths and the layout stays linear.
void BreakAtSpaces(HDC hdc, std::u16string_view text, LineSpan hard, int available, std::vector<LineSpan>* out) {
  std::u16string_view const line = text.substr(hard.start, hard.length);
  int const spaceWidth = WidthOf(hdc, u" ");
  std::size_t lineStart = 0, lineEnd = 0;  // the current soft line, as offsets in `line`
  int width = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t const spaces = i;
    while (i < line.size() && line[i] == u' ') ++i;
    std::size_t const word = i;
    while (i < line.size() && line[i] != u' ') ++i;
    int const wordWidth = WidthOf(hdc, line.substr(word, i - word));
    int const added = static_cast<int>(word - spaces) * spaceWidth + wordWidth;
    if (lineEnd > lineStart && width + added > available && i > word) {
      out->push_back({hard.start + lineStart, lineEnd - lineStart});
      lineStart = word;
      width = wordWidth;
    } else {
      width += added;
    }
    lineEnd = i;
  }
  out->push_back({hard.start + lineStart, lineEnd - lineStart});
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (!lpchText || !lprc || cchText < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(hdc, &metrics)) return 0;
  std::u16string_view const given(lpchText, cchText == -1 ? std::char_traits<char16_t>::length(lpchText)
                                                          : static_cast<std::size_t>(cchText));
  std::u16string const text = WithoutPrefixes(given, !(format & DT_NOPREFIX));
  int const available = lprc->right - lprc->left;
  int const lineHeight = metrics.tmHeight + metrics.tmExternalLeading;

  std::vector<LineSpan> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back({0, text.size()});
  } else {
    for (LineSpan hard : HardLines(text)) {
      if (format & DT_WORDBREAK) BreakAtSpaces(hdc, text, hard, available, &lines);
      else lines.push_back(hard);
    }
  }

  bool const draw = !(format & DT_CALCRECT);
  UINT const align = draw ? SetTextAlign(hdc, TA_LEFT | TA_TOP) : 0;
  int widest = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::u16string_view const logical = std::u16string_view(text).substr(lines[n].start, lines[n].length);
    int const width = WidthOf(hdc, logical);
    widest = std::max(widest, width);
    if (!draw) continue;
    std::u16string visual;
    if (!tlm::platform::ui::VisualOrder(logical.data(), static_cast<int>(logical.size()),
                                        (format & DT_RTLREADING) != 0, &visual))
      visual.assign(logical);
    int x = lprc->left;
    if (format & DT_CENTER) x += (available - width) / 2;
    else if (format & DT_RIGHT) x += available - width;
    TextOutW(hdc, x, lprc->top + static_cast<int>(n) * lineHeight, visual.data(), static_cast<int>(visual.size()));
  }
  if (draw && align != GDI_ERROR) SetTextAlign(hdc, align);
  int const height = static_cast<int>(lines.size()) * lineHeight;
  if (!draw) {
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + height;
  }
  return height;
}
