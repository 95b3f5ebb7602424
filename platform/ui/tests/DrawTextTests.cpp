// DrawTextW: breaking at spaces with the font's own advances, the measured rectangle, the line
// height from the font's metrics, placement, outlines joining a path, and lines put in visual
// order (right-to-left runs, mirrored brackets, surrogate pairs, the base direction).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tlmwin/windows.h"

namespace {

// The resolution on both axes. The font height below is given in pixels, so it isn't derived from
// this value.
constexpr int kDpi = 300;

// A memory DC at printer resolution with a "Helvetica" font of 40 pixels selected.
struct HelveticaDc {
  HelveticaDc() {
    dc = tlm::platform::CreateResolutionDC(kDpi, kDpi);
    LOGFONTW lf{};
    // A negative height asks for the em size, a positive one for the cell. The bounds of 40 and 56
    // in the line height test rest on this.
    lf.lfHeight = -40;
    std::u16string const face = u"Helvetica";
    // The copy brings no terminator of its own; the zeroed structure supplies it after the nine
    // letters.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
    old = SelectObject(dc, font);
  }
  ~HelveticaDc() {
    // The earlier font goes back in first, because GDI objects must not be deleted while a DC
    // still has them selected.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
  // The extent starts at zero, so a failed measurement gives width 0. Tests that build boxes from
  // a width check for that first.
  int Width(std::u16string const& text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  int LineHeight() const {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight + tm.tmExternalLeading;
  }
  // The texts and tops of the lines DrawTextW draws (recorded, outside a path bracket).
  std::vector<std::pair<std::u16string, LONG>> Lines(std::u16string const& text, RECT rect, UINT format) {
    // TakeDrawing hands over the record and empties it. Without this call, operations left from
    // earlier drawing would be counted as lines of this text.
    tlm::platform::TakeDrawing();
    // The length -1 means the text ends at its null. The rectangle is this method's own copy, so
    // the caller's box stays as it was.
    DrawTextW(dc, text.c_str(), -1, &rect, format);
    std::vector<std::pair<std::u16string, LONG>> lines;
    for (auto const& op : tlm::platform::TakeDrawing())
      if (op.dc == dc && op.kind == tlm::platform::DrawOp::Text) lines.emplace_back(op.text, op.from.y);
    return lines;
  }
  HDC dc;
  HFONT font;
  HGDIOBJ old;
};

TEST(DrawTextW, BreaksAtTheLastSpaceThatFitsAndMeasuresWhatItDraws) {
  HelveticaDc dc;
  // Box widths come from the font's own measurements, so the cases hold whatever advances the
  // resolved face has.
  int const fits = dc.Width(u"alpha beta");
  ASSERT_GT(fits, 0);
  // The cases with a box of fits + 2 need the third word not to fit; otherwise no break would
  // happen there.
  ASSERT_GT(dc.Width(u"alpha beta gamma"), fits + 2);
  struct Case {
    char const* name;
    std::u16string text;
    int width;
    UINT format;
    std::vector<std::u16string> lines;
  };
  Case const cases[] = {
      {"fits on one line", u"alpha beta", fits, DT_WORDBREAK, {u"alpha beta"}},
      {"the third word goes down", u"alpha beta gamma", fits + 2, DT_WORDBREAK, {u"alpha beta", u"gamma"}},
      {"spaces at the break are dropped", u"alpha beta    gamma", fits + 2, DT_WORDBREAK, {u"alpha beta", u"gamma"}},
      {"a word wider than the box keeps its own line", u"a incomprehensibilities b", fits / 4, DT_WORDBREAK,
       {u"a", u"incomprehensibilities", u"b"}},
      {"line breaks end lines", u"one\r\ntwo\nthree", 10 * fits, DT_WORDBREAK, {u"one", u"two", u"three"}},
      {"without word break a line is not broken", u"alpha beta gamma", fits / 2, DT_LEFT, {u"alpha beta gamma"}},
      {"a single line ignores line breaks", u"one\ntwo", fits, DT_SINGLELINE, {u"one\ntwo"}},
      {"prefixes are taken out", u"&File && more", 10 * fits, DT_WORDBREAK, {u"File & more"}},
      {"no prefixes with DT_NOPREFIX", u"&File", 10 * fits, DT_WORDBREAK | DT_NOPREFIX, {u"&File"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // Left and top differ from zero and from each other, so a result that ignores the box's origin
    // or swaps the axes fails.
    RECT const box{100, 200, 100 + c.width, 900};
    auto const drawn = dc.Lines(c.text, box, c.format);
    ASSERT_EQ(drawn.size(), c.lines.size());
    int widest = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].first, c.lines[i]);
      EXPECT_EQ(drawn[i].second, 200 + static_cast<LONG>(i) * dc.LineHeight());
      widest = std::max(widest, dc.Width(c.lines[i]));
    }
    // DT_CALCRECT writes into the rectangle, so each case measures in a fresh copy. The right edge
    // becomes that of the widest line: it shrinks in a box of 10 * fits and grows past one of fits
    // / 4 when a long word sticks out.
    RECT measured = box;
    EXPECT_EQ(DrawTextW(dc.dc, c.text.c_str(), -1, &measured, c.format | DT_CALCRECT),
              static_cast<int>(c.lines.size()) * dc.LineHeight());
    EXPECT_EQ(measured.left, 100);
    EXPECT_EQ(measured.top, 200);
    EXPECT_EQ(measured.right, 100 + widest);
    EXPECT_EQ(measured.bottom, 200 + static_cast<LONG>(c.lines.size()) * dc.LineHeight());
    EXPECT_TRUE(tlm::platform::TakeDrawing().empty()) << "measuring draws nothing";
  }
}

TEST(DrawTextW, TheLineHeightIsTheFontsAndWindowDcsKeepTheFixedMetrics) {
  HelveticaDc dc;
  // A 40-pixel em: the cell holds the em, far from the fixed 16.
  EXPECT_GE(dc.LineHeight(), 40);
  EXPECT_LT(dc.LineHeight(), 56);
  // With no height and no DT_WORDBREAK, the line feed alone still makes two lines.
  RECT two{0, 0, 5000, 0};
  EXPECT_EQ(DrawTextW(dc.dc, u"a\nb", -1, &two, DT_CALCRECT), 2 * dc.LineHeight());
  // A window DC counts 8 pixels a character and 16 a line. Five letters fill the 40-pixel box
  // exactly and still fit, the second word goes down, and the height is 2 * 16 = 32.
  HDC window = GetDC(nullptr);
  RECT box{0, 0, 8 * 5, 100};
  EXPECT_EQ(DrawTextW(window, u"aaaaa bbbbb", -1, &box, DT_WORDBREAK | DT_CALCRECT), 32);
  EXPECT_EQ(box.right, 40);
  ReleaseDC(nullptr, window);
}

TEST(DrawTextW, PlacesEachLineLeftCentredOrRight) {
  HelveticaDc dc;
  RECT const box{100, 0, 1100, 500};
  int const width = dc.Width(u"Fax");
  EXPECT_EQ(dc.Lines(u"Fax", box, DT_LEFT)[0].second, 0);
  tlm::platform::TakeDrawing();
  // DrawTextW takes a writable rectangle. The same copy serves the centred call below, so drawing
  // without DT_CALCRECT has to leave it unchanged.
  RECT copy = box;
  DrawTextW(dc.dc, u"Fax", -1, &copy, DT_RIGHT);
  auto ops = tlm::platform::TakeDrawing();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].from.x, 1100 - width);
  DrawTextW(dc.dc, u"Fax", -1, &copy, DT_CENTER);
  ops = tlm::platform::TakeDrawing();
  ASSERT_EQ(ops.size(), 1u);
  // The recorded x is the text's left edge in every alignment. The halving drops a remainder: a
  // width of 61 would give 100 + 939 / 2 = 569.
  EXPECT_EQ(ops[0].from.x, 100 + (1000 - width) / 2);
}

TEST(DrawTextW, InsideAPathBracketTheLinesOutlinesJoinThePath) {
  HelveticaDc dc;
  int const fits = dc.Width(u"alpha beta");
  RECT box{50, 100, 50 + fits + 2, 1000};
  ASSERT_TRUE(BeginPath(dc.dc));
  EXPECT_EQ(DrawTextW(dc.dc, u"alpha beta gamma", -1, &box, DT_WORDBREAK), 2 * dc.LineHeight());
  ASSERT_TRUE(EndPath(dc.dc));
  // A size of 0 asks only for the number of points. GetPath needs a closed bracket, so this comes
  // after EndPath.
  int const n = GetPath(dc.dc, nullptr, nullptr, 0);
  ASSERT_GT(n, 0);
  std::vector<POINT> points(n);
  std::vector<BYTE> types(n);
  ASSERT_EQ(GetPath(dc.dc, points.data(), types.data(), n), n);
  // Both flags must end up set: points in the upper band alone would mean the second line was lost
  // or drawn over the first.
  bool firstLine = false, secondLine = false;
  for (POINT p : points) {
    EXPECT_GE(p.x, 50);
    EXPECT_LE(p.x, 50 + fits + 2);
    EXPECT_GE(p.y, 100);
    EXPECT_LE(p.y, 100 + 2 * dc.LineHeight());
    (p.y < 100 + dc.LineHeight() ? firstLine : secondLine) = true;
  }
  EXPECT_TRUE(firstLine);
  EXPECT_TRUE(secondLine);
  EXPECT_TRUE(tlm::platform::TakeDrawing().empty()) << "nothing is recorded as text inside a path";
}

TEST(DrawTextW, PutsEachLineInVisualOrder) {
  HelveticaDc dc;
  struct Case {
    char const* name;
    std::u16string text;
    UINT format;
    std::u16string visual;
  };
  // The expected strings read from left to right on the page. For the brackets, alef ( bet )
  // reverses to ) bet ( alef, and mirroring each bracket gives ( bet ) alef. In "Fax!" the final
  // mark is neutral, so it follows the base direction to the left end, while "12" after Latin
  // letters stays with them. Reversing by code unit would swap the halves of the surrogate pair.
  Case const cases[] = {
      {"latin stays as typed", u"Talmo 5", DT_LEFT, u"Talmo 5"},
      {"a Hebrew name is reversed", u"\u05D0\u05D1\u05D2", DT_LEFT, u"\u05D2\u05D1\u05D0"},
      // Numbers inside a right-to-left run still read as typed.
      {"numbers read as typed", u"\u05D0 123 \u05D1", DT_LEFT, u"\u05D1 123 \u05D0"},
      {"brackets are mirrored", u"\u05D0(\u05D1)", DT_LEFT, u"(\u05D1)\u05D0"},
      {"a latin first letter keeps the line left-to-right", u"Fax \u05D0\u05D1", DT_LEFT, u"Fax \u05D1\u05D0"},
      {"a Hebrew first letter makes it right-to-left", u"\u05D0\u05D1 Fax", DT_LEFT, u"Fax \u05D1\u05D0"},
      {"DT_RTLREADING makes it right-to-left", u"Fax 12", DT_RTLREADING, u"Fax 12"},
      {"DT_RTLREADING moves a neutral end", u"Fax!", DT_RTLREADING, u"!Fax"},
      {"a surrogate pair stays whole", u"\u05D0\U0001F600\u05D1", DT_LEFT, u"\u05D1\U0001F600\u05D0"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto const lines = dc.Lines(c.text, RECT{0, 0, 5000, 500}, c.format);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, c.visual);
  }
  // Each line of a broken text is ordered on its own.
  int const fits = dc.Width(u"\u05D0\u05D1 \u05D2\u05D3");
  // Breaking works on the text as typed and reordering follows, so the first two words share the
  // upper line. Reordering the whole text first would put the last word there.
  auto const lines =
      dc.Lines(u"\u05D0\u05D1 \u05D2\u05D3 \u05D4\u05D5", RECT{0, 0, fits + 1, 500}, DT_WORDBREAK);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, u"\u05D3\u05D2 \u05D1\u05D0");
  EXPECT_EQ(lines[1].first, u"\u05D5\u05D4");
}

TEST(DrawTextW, RefusesBadArguments) {
  HelveticaDc dc;
  RECT box{0, 0, 10, 10};
  EXPECT_EQ(DrawTextW(dc.dc, nullptr, -1, &box, 0), 0);
  EXPECT_EQ(DrawTextW(dc.dc, u"a", -1, nullptr, 0), 0);
  // Of the negative lengths, -1 has a meaning of its own; -2 is refused.
  EXPECT_EQ(DrawTextW(dc.dc, u"a", -2, &box, 0), 0);
  EXPECT_EQ(DrawTextW(reinterpret_cast<HDC>(0x7777), u"a", -1, &box, 0), 0);
}

}  // namespace
