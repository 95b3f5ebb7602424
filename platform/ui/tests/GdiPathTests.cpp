// GDI paths of memory DCs: text outlines against FreeType's own outline of the same face, the
// mapping and world transforms, saved states, flattening, filling into a DIB, and window DCs
// keeping their fixed metrics.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tlmwin/windows.h"

namespace {

constexpr int kDpi = 600;
constexpr LONG kEm = 200;

struct Path {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

// A memory DC at printer resolution with the font selected; deleted at the end.
struct FontDc {
  explicit FontDc(char16_t const* face, LONG escapement = 0, LONG height = -kEm) {
    dc = tlm::platform::CreateResolutionDC(kDpi, kDpi);
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    font = CreateFontIndirectW(&lf);
    old = SelectObject(dc, font);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  }
  ~FontDc() {
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
  Path Record(std::u16string const& text, int x = 0, int y = 0) {
    BeginPath(dc);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    EndPath(dc);
    return Read();
  }
  Path Read() {
    Path path;
    int const n = GetPath(dc, nullptr, nullptr, 0);
    if (n <= 0) return path;
    path.points.resize(n);
    path.types.resize(n);
    GetPath(dc, path.points.data(), path.types.data(), n);
    return path;
  }
  HDC dc;
  HFONT font;
  HGDIOBJ old;
};

// FreeType's own view of the face fontconfig answers for a name.
struct FreeTypeFace {
  explicit FreeTypeFace(char const* name) {
    FT_Init_FreeType(&library);
    config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>(name));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    path = reinterpret_cast<char const*>(file);
    FT_New_Face(library, path.c_str(), 0, &face);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  ~FreeTypeFace() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FcConfigDestroy(config);
  }
  FcConfig* config{};
  FT_Library library{};
  FT_Face face{};
  std::string path;
};

// "AV" as GDI records it is "A" then "V", each as recorded alone at its pen position (no
// kerning, no ligatures), and each is FreeType's outline of the glyph: a closed figure per
// contour, every on-curve point in place, a Bézier triple per quadratic control point.
TEST(GdiPath, TextOutlineMatchesFreeType) {
  FreeTypeFace ft("Arial");
  ASSERT_TRUE(ft.face) << ft.path;
  FontDc dc(u"Arial");
  Path const whole = dc.Record(u"AV", 100, 1000);
  double const scale = static_cast<double>(kEm) / ft.face->units_per_EM;
  std::size_t at = 0;
  double pen = 0;
  for (char16_t c : {u'A', u'V'}) {
    SCOPED_TRACE(static_cast<char>(c));
    ASSERT_EQ(FT_Load_Char(ft.face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    FT_Outline const& outline = ft.face->glyph->outline;
    Path const alone = dc.Record(std::u16string(1, c), static_cast<int>(std::lround(100 + pen)), 1000);
    ASSERT_LE(at + alone.points.size(), whole.points.size());
    int figures = 0, closed = 0, beziers = 0;
    for (std::size_t i = 0; i < alone.points.size(); ++i, ++at) {
      EXPECT_NEAR(whole.points[at].x, alone.points[i].x, 1);
      EXPECT_EQ(whole.points[at].y, alone.points[i].y);
      EXPECT_EQ(whole.types[at], alone.types[i]);
      figures += alone.types[i] == PT_MOVETO;
      closed += (alone.types[i] & PT_CLOSEFIGURE) != 0;
      beziers += (alone.types[i] & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
    }
    int offCurve = 0;
    for (int p = 0; p < outline.n_points; ++p) {
      if (FT_CURVE_TAG(outline.tags[p]) != FT_CURVE_TAG_ON) {
        ++offCurve;
        continue;
      }
      LONG const x = std::lround(100 + pen + outline.points[p].x * scale);
      LONG const y = std::lround(1000 - outline.points[p].y * scale);
      bool found = false;
      for (std::size_t i = 0; i < whole.points.size() && !found; ++i)
        found = std::abs(whole.points[i].x - x) <= 1 && whole.points[i].y == y;
      EXPECT_TRUE(found) << "point " << p;
    }
    EXPECT_EQ(figures, outline.n_contours);
    EXPECT_EQ(closed, outline.n_contours);
    EXPECT_EQ(beziers, 3 * offCurve);
    pen += ft.face->glyph->advance.x * scale;
  }
  EXPECT_EQ(at, whole.points.size());
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc.dc, u"AV", 2, &extent));
  EXPECT_EQ(extent.cx, std::lround(pen));
}

// Curved glyphs of a TrueType face arrive as cubic triples; flattening leaves only lines.
TEST(GdiPath, CurvesComeInTriplesAndFlatten) {
  FontDc dc(u"Arial");
  Path path = dc.Record(u"O");
  int beziers = 0, figures = 0, closed = 0;
  for (BYTE t : path.types) {
    beziers += (t & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
    figures += t == PT_MOVETO;
    closed += (t & PT_CLOSEFIGURE) != 0;
  }
  EXPECT_EQ(figures, 2);
  EXPECT_EQ(closed, 2);
  EXPECT_GT(beziers, 0);
  EXPECT_EQ(beziers % 3, 0);
  ASSERT_TRUE(FlattenPath(dc.dc));
  for (BYTE t : dc.Read().types) EXPECT_NE(t & ~PT_CLOSEFIGURE, PT_BEZIERTO);
  std::vector<POINT> few(2);
  std::vector<BYTE> fewTypes(2);
  EXPECT_EQ(GetPath(dc.dc, few.data(), fewTypes.data(), 2), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

// Escapement turns the line counter-clockwise; the viewport origin, the world transform and a
// centred alignment move it; a restored DC forgets them.
TEST(GdiPath, TransformsAndAlignmentPlaceTheText) {
  FontDc flat(u"Arial");
  Path const base = flat.Record(u"V");
  FontDc turned(u"Arial", 900);
  Path const up = turned.Record(u"V");
  ASSERT_EQ(base.points.size(), up.points.size());
  for (std::size_t i = 0; i < base.points.size(); ++i) {
    // 90 degrees: along the baseline becomes up the page, up becomes left.
    EXPECT_NEAR(up.points[i].x, base.points[i].y, 1);
    EXPECT_NEAR(up.points[i].y, -base.points[i].x, 1);
  }
  FontDc moved(u"Arial");
  int const saved = SaveDC(moved.dc);
  SetViewportOrgEx(moved.dc, 1000, 2000, nullptr);
  SetGraphicsMode(moved.dc, GM_ADVANCED);
  XFORM const twice{2, 0, 0, 2, 0, 0};
  ASSERT_TRUE(ModifyWorldTransform(moved.dc, &twice, MWT_RIGHTMULTIPLY));
  Path const logical = moved.Record(u"V");  // answered in the logical units it was drawn in
  for (std::size_t i = 0; i < base.points.size(); ++i) EXPECT_NEAR(logical.points[i].x, base.points[i].x, 1);
  ASSERT_TRUE(RestoreDC(moved.dc, saved));
  Path const big = moved.Read();  // the same path in device units
  for (std::size_t i = 0; i < base.points.size(); ++i) {
    EXPECT_NEAR(big.points[i].x, 1000 + 2 * base.points[i].x, 2);
    EXPECT_NEAR(big.points[i].y, 2000 + 2 * base.points[i].y, 2);
  }
  EXPECT_EQ(GetGraphicsMode(moved.dc), GM_COMPATIBLE);
  POINT origin{};
  GetViewportOrgEx(moved.dc, &origin);
  EXPECT_EQ(origin.x, 0);
  SetTextAlign(moved.dc, TA_BASELINE | TA_CENTER);
  SIZE extent{};
  GetTextExtentPoint32W(moved.dc, u"V", 1, &extent);
  Path const centred = moved.Record(u"V");
  for (std::size_t i = 0; i < base.points.size(); ++i) EXPECT_NEAR(centred.points[i].x, base.points[i].x - extent.cx / 2, 1);
}

// FillPath paints the path into a selected DIB: inside the glyph the brush's colour, outside the
// white it had; the mask mix keeps a darker picture; the clip rectangle holds.
TEST(GdiPath, FillPathPaintsIntoADib) {
  FontDc dc(u"Arial");
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 300, -300, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(dib && bits);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  std::fill(pixels, pixels + 300 * 300, 0xFFFFFFu);
  HGDIOBJ oldBitmap = SelectObject(dc.dc, dib);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldBrush = SelectObject(dc.dc, blue);
  dc.Record(u"I", 100, 250);
  Path const outline = dc.Record(u"I", 100, 250);
  ASSERT_FALSE(outline.points.empty());
  ASSERT_TRUE(FillPath(dc.dc));
  EXPECT_EQ(GetPath(dc.dc, nullptr, nullptr, 0), -1);  // the fill used the path up
  // The stem of "I" spans its outline's box; its middle is blue (0x0000FF as BGRX), the corner white.
  LONG minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
  for (POINT p : outline.points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  EXPECT_EQ(pixels[((minY + maxY) / 2) * 300 + (minX + maxX) / 2] & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(pixels[5 * 300 + 5] & 0xFFFFFFu, 0xFFFFFFu);
  // Masking red over blue leaves black where both are drawn.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc.dc, red);
  SetROP2(dc.dc, R2_MASKPEN);
  HRGN clip = CreateRectRgn(0, 0, 300, (minY + maxY) / 2 - 5);
  SelectClipRgn(dc.dc, clip);
  dc.Record(u"I", 100, 250);
  ASSERT_TRUE(FillPath(dc.dc));
  EXPECT_EQ(pixels[(minY + 2) * 300 + (minX + maxX) / 2] & 0xFFFFFFu, 0x000000u);
  EXPECT_EQ(pixels[((minY + maxY) / 2) * 300 + (minX + maxX) / 2] & 0xFFFFFFu, 0x0000FFu);  // clipped away
  SelectObject(dc.dc, oldBrush);
  SelectObject(dc.dc, oldBitmap);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(clip);
  DeleteObject(dib);
}

// Faces are found by fontconfig; a window's DC keeps the fixed metrics of the model.
TEST(GdiPath, MetricsOfMemoryAndWindowDcs) {
  FontDc dc(u"Arial", 0, -100);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc.dc, &tm));
  EXPECT_GT(tm.tmAscent, 80);
  EXPECT_LT(tm.tmAscent, 100);
  EXPECT_GT(tm.tmDescent, 10);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(GetDeviceCaps(dc.dc, LOGPIXELSY), kDpi);
  HDC copy = CreateCompatibleDC(dc.dc);
  EXPECT_EQ(GetDeviceCaps(copy, LOGPIXELSX), kDpi);
  DeleteDC(copy);
  HDC screen = GetDC(nullptr);
  SelectObject(screen, dc.font);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(screen, u"abc", 3, &extent));
  EXPECT_EQ(extent.cx, 24);
  EXPECT_EQ(extent.cy, 16);
  ASSERT_TRUE(GetTextMetricsW(screen, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  ReleaseDC(nullptr, screen);
  // Helvetica resolves too; its outline is a closed figure.
  FontDc helvetica(u"Helvetica");
  Path const h = helvetica.Record(u"H");
  ASSERT_FALSE(h.types.empty());
  EXPECT_EQ(h.types.front(), PT_MOVETO);
  EXPECT_TRUE(h.types.back() & PT_CLOSEFIGURE);
}

// StretchDIBits into a DC's DIB: a 2 x 2 palette picture scaled through the world transform,
// mirrored by a negative extent, cut by the clip; SRCAND keeps what both have; a pixel past the
// picture's colour table is left alone.
TEST(GdiPath, StretchDIBitsScalesMirrorsAndClips) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO surfaceInfo{};
  surfaceInfo.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(dc, &surfaceInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(surface, nullptr);
  SelectObject(dc, surface);
  auto* pixels = static_cast<unsigned char*>(bits);
  // The blue channel of each pixel as a letter: a 10, b 20, c 30, d 40, '.' the surface's 200.
  auto picture = [&] {
    std::string rows;
    for (int y = 0; y < 8; ++y, rows += '|')
      for (int x = 0; x < 8; ++x) {
        int const v = pixels[(static_cast<std::size_t>(y) * 8 + x) * 4];
        rows += v == 200 ? '.' : v == 0 ? '0' : static_cast<char>('a' + v / 10 - 1);
      }
    return rows;
  };
  // Bottom-up 8-bit rows of 2 x 2: top row a b, bottom row c d; a table of four colours.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[4];
  } source{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 4, 0},
           {{10, 10, 10, 0}, {20, 20, 20, 0}, {30, 30, 30, 0}, {40, 40, 40, 0}}};
  unsigned char const rows[8] = {2, 3, 0, 0, 0, 1, 0, 0};  // stored bottom row first
  auto const* info = reinterpret_cast<BITMAPINFO const*>(&source);
  auto reset = [&] { std::memset(pixels, 200, 8 * 8 * 4); };

  reset();
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, rows, info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(picture(), "aabb....|aabb....|ccdd....|ccdd....|........|........|........|........|");

  reset();
  SetGraphicsMode(dc, GM_ADVANCED);
  XFORM const twice{2, 0, 0, 2, 0, 0};
  SetWorldTransform(dc, &twice);
  EXPECT_EQ(StretchDIBits(dc, 4, 0, -2, 2, 0, 0, 2, 2, rows, info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(picture(), "....bbaa|....bbaa|....ddcc|....ddcc|........|........|........|........|")
      << "logical 4 back to 2, mirrored, doubled by the transform to device 8 back to 4";
  XFORM const identity{1, 0, 0, 1, 0, 0};
  SetWorldTransform(dc, &identity);

  reset();
  HRGN clip = CreateRectRgn(1, 1, 3, 3);
  SelectClipRgn(dc, clip);
  StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, rows, info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(picture(), "........|.ab.....|.cd.....|........|........|........|........|........|");
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);

  std::memset(pixels, 30 | 10, 8 * 8 * 4);  // 30: and-ed with 10, 20, 30, 40 gives 10, 20, 30, 8
  StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, rows, info, DIB_RGB_COLORS, SRCAND);
  EXPECT_EQ(pixels[0], 30 & 10);
  EXPECT_EQ(pixels[4], 30 & 20);
  EXPECT_EQ(pixels[8 * 4], 30 & 30);
  EXPECT_EQ(pixels[8 * 4 + 4], 30 & 40);

  reset();
  source.header.biClrUsed = 3;  // index 3 (d) is past the table now
  StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, rows, info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(picture().substr(0, 18), "ab......|c.......|");
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 3, 2, rows, info, DIB_RGB_COLORS, SRCCOPY), 0)
      << "a source rectangle past the picture";
  DeleteDC(dc);
  DeleteObject(surface);
}

}  // namespace
