// LanFaxCoverSheetPage: the cover sheet's blocks laid out on the page, as hand-made PostScript
// (procedures, page matrix, fill pattern, text as filled outlines) or through a device context.
#include "LanFaxCoverSheetPage.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "CExtEscape.h"

namespace {

constexpr LONG kBackground = 7170;  // tlmd-watermark-drawmode background
constexpr int kPointSize = 10;
constexpr int kPointsPerLine = 8;  // points of a run before the PostScript line is broken
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

// The procedures the page's paths use, bound to short names.
constexpr char kProcedures[] =
    "%%Begin LanFax Coversheet\rgsave\r/d/def load def/,/load load d\r/xV/div , d/xM/moveto , d/-x/rlineto , "
    "d/xN/newpath , d/xC/closepath , d/xL/lineto , d/-xc/curveto , d/xF/fill , d/xEO/eofill , d\r";
constexpr char kPatternStart[] =
    "\r<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8]/XStep 8/YStep 8\r/PaintProc{ pop 8 8 true [ 1 0 0 1 0 "
    "0] ";
constexpr char kPatternBits[] = "{< FF FF FF FF FF FF FF FF >}";
constexpr char kPatternEnd[] = " imagemask}\r>>matrix makepattern /mypattern exch d\r";
// The pattern has PaintType 2 and thus no colour of its own: setcolor takes the components of the
// underlying space first, three for DeviceRGB and one for DeviceGray. Zeros mean black in both.
constexpr char kColourPattern[] = "[/Pattern /DeviceRGB] setcolorspace\r0 0 0 mypattern setcolor\r";
constexpr char kGrayPattern[] = "[/Pattern /DeviceGray] setcolorspace\r0 mypattern setcolor\r";
constexpr char kEnd[] = "grestore\r%%End LanFax Coversheet\r\r";
constexpr char kEndMarker[] = "%%EnDTlMLaNfAx\r";

// A "Helvetica" font of the page, deleted with the object.
class PageFont {
 public:
  PageFont(int dpi, LONG weight) {
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading. At 600 dpi it is
    // -10 * 600 / 72 = -83, the fraction being dropped.
    lf.lfHeight = -kPointSize * dpi / 72;
    lf.lfWeight = weight;
    static constexpr char16_t kFace[] = u"Helvetica";
    std::copy(std::begin(kFace), std::end(kFace), lf.lfFaceName);
    m_font = CreateFontIndirectW(&lf);
  }
  ~PageFont() {
    if (m_font) DeleteObject(m_font);
  }
  PageFont(PageFont const&) = delete;
  PageFont& operator=(PageFont const&) = delete;
  HFONT Get() const { return m_font; }

 private:
  HFONT m_font;
};

// Puts the device context's font back at the end.
class SelectedFont {
 public:
  explicit SelectedFont(HDC dc) : m_dc(dc), m_old(nullptr) {}
  ~SelectedFont() {
    if (m_old && m_old != HGDI_ERROR) SelectObject(m_dc, m_old);
  }
  SelectedFont(SelectedFont const&) = delete;
  SelectedFont& operator=(SelectedFont const&) = delete;
  void Use(HFONT font) {
    HGDIOBJ previous = SelectObject(m_dc, font);
    // Only the first replaced font is kept, since that is the caller's; later calls replace the
    // page's own fonts, which must not be put back.
    if (!m_old) m_old = previous;
  }

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

void AppendPoint(std::string* out, POINT p, char const* op) {
  // Two 32-bit coordinates take at most 11 characters each, so with the blanks, a two-letter
  // operator and the terminator 28 bytes are enough.
  char text[48];
  std::snprintf(text, sizeof text, " %ld %ld %s", static_cast<long>(p.x), static_cast<long>(p.y), op);
  out->append(text);
}

}  // namespace

LanFaxCoverSheetPage::LanFaxCoverSheetPage(LanFaxCoverSheetTexts texts, int dpi, int width, int length)
    : m_texts(std::move(texts)), m_dpi(dpi), m_width(width), m_length(length) {}

// Each column gives up half of the gap at the middle of the page, so this one and RecipientColumn
// stand one Gap() apart.
RECT LanFaxCoverSheetPage::SenderColumn() const {
  return RECT{Margin(), Margin(), m_width / 2 - Gap() / 2, m_length - Margin()};
}

RECT LanFaxCoverSheetPage::RecipientColumn() const {
  return RECT{m_width / 2 + Gap() / 2, Margin(), m_width - Margin(), m_length - Margin()};
}

// The one layout for both outputs. The drawer must follow DrawTextW's contract: with DT_CALCRECT
// it only measures and returns the height, without it it draws.
void LanFaxCoverSheetPage::Lay(HDC dc, TextDrawer const& draw) const {
  // The fonts are declared before the selection, so they are destroyed after it: the old font is
  // back in the device context before DeleteObject runs on these.
  PageFont const normal(m_dpi, FW_NORMAL), bold(m_dpi, FW_BOLD);
  SelectedFont selected(dc);
  // Each text is measured, drawn at the block's current line and the line moved below it.
  auto text = [&](RECT const& column, LONG* y, CXString const& value, HFONT font) {
    if (value.IsEmpty()) return;
    selected.Use(font);
    // Measuring changes the rectangle it is given, so a scratch copy is used and the drawing box
    // is rebuilt with the full column width.
    RECT measured{column.left, *y, column.right, column.bottom};
    int const height = draw(value, value.GetLength(), &measured, kTextFormat | DT_CALCRECT);
    RECT box{column.left, *y, column.right, *y + height};
    draw(value, value.GetLength(), &box, kTextFormat);
    *y += height;
  };
  // A hidden column keeps its bottom at the margin, so it has no influence on where the notes
  // begin.
  LONG senderBottom = Margin(), recipientBottom = Margin();
  if (m_texts.showSender) {
    RECT const column = SenderColumn();
    text(column, &senderBottom, m_texts.senderHeading, normal.Get());
    for (auto const& line : m_texts.senderLines) text(column, &senderBottom, line, normal.Get());
  }
  if (m_texts.showRecipients) {
    RECT const column = RecipientColumn();
    text(column, &recipientBottom, m_texts.recipientHeading, bold.Get());
    for (auto const& line : m_texts.recipientLines) text(column, &recipientBottom, line, normal.Get());
  }
  if (!m_texts.notes.IsEmpty()) {
    // The notes start below the longer column: bottoms of 900 and 1400 put them at 1400 + Gap().
    // They span the full width between the margins.
    LONG y = std::max(senderBottom, recipientBottom) + Gap();
    RECT const column{Margin(), y, m_width - Margin(), m_length - Margin()};
    text(column, &y, m_texts.notesHeading, bold.Get());
    text(column, &y, m_texts.notes, normal.Get());
  }
}

// The order of output matters: the procedures define the short names used afterwards and open a
// gsave that kEnd closes, the matrix must stand before the pattern is made, and the text comes
// last.
void LanFaxCoverSheetPage::WritePostScript(CExtEscape& escape, HDC dc, DEVMODEW const* devmode, PDLMACRO const* macro,
                                           LONG drawMode) const {
  escape.SendString(kProcedures);
  // Device units (R dots an inch, y downwards from the top) to PostScript points.
  int const r = m_dpi;
  // The page height in points, used to turn the y axis over. A length of 6600 at 600 dpi gives
  // 792; the portrait matrix then maps y 0 to 792 and y 6600 to 0.
  int const p = r > 0 ? m_length * 72 / r : 0;
  bool const landscape = devmode && devmode->dmOrientation == DMORIENT_LANDSCAPE;
  if (macro) {
    if (landscape)
      escape.SendFormattedString("/LFMatrix [0 72 %d xV 72 %d xV 0 0 0] d\rinitgraphics LFMatrix concat\r", r, r);
    else
      escape.SendFormattedString("/LFMatrix [72 %d xV 0 0 -72 %d xV 0 %d] d\rinitgraphics LFMatrix concat\r", r, r, p);
  } else if (landscape) {
    escape.SendFormattedString(
        "/LFMatrix [0 72 %d xV 72 %d xV 0 0 0] d\r/Pscript_WinNT_Min where {pop initgraphics LFMatrix concat}"
        "{LFMatrix currentmatrix initgraphics setmatrix 0 0 %u %u rectclip}ifelse\r",
        r, r, static_cast<unsigned>(m_width), static_cast<unsigned>(m_length));
  } else {
    // If Pscript_WinNT_Min is defined, the graphics state is reset and LFMatrix applied. If not,
    // LFMatrix merely serves as storage: currentmatrix overwrites it with the matrix in force,
    // which is put back after initgraphics, and the page is clipped to its size in device units.
    escape.SendFormattedString(
        "/LFMatrix [72 %d xV 0 0 -72 %d xV 0 %d] d\r/Pscript_WinNT_Min where {pop initgraphics LFMatrix concat}"
        "{LFMatrix currentmatrix initgraphics setmatrix 0 0 %u %u rectclip}ifelse\r",
        r, r, p, static_cast<unsigned>(m_width), static_cast<unsigned>(m_length));
  }
  // makepattern ties the pattern to the matrix in force at that moment, so this has to follow the
  // concat above.
  escape.SendString(kPatternStart);
  escape.SendString(kPatternBits);
  escape.SendString(kPatternEnd);
  escape.SendString(devmode && devmode->dmColor == DMCOLOR_COLOR ? kColourPattern : kGrayPattern);
  // Sent ahead of the text, because later PostScript painting covers earlier painting and a
  // background watermark belongs underneath.
  if (drawMode == kBackground) {
    std::string const invocation = WatermarkMacroPartsOf(macro).invocation;
    escape.SendBlockToBuffer(reinterpret_cast<unsigned char const*>(invocation.data()),
                             static_cast<DWORD>(invocation.size()));
  }
  Lay(dc, [&](LPCWSTR text, int length, RECT* rect, UINT format) {
    return DrawTextAsPostScriptPath(escape, dc, text, length, rect, format);
  });
  escape.SendString(kEnd);
  escape.SendString(kEndMarker);
  // The buffered output has to go out now: CreateCoverSheet ends the page right after this
  // returns.
  escape.FlushBuffer();
}

void LanFaxCoverSheetPage::DrawGdi(HDC dc) const {
  // Keeps the text's background boxes from painting over a watermark already on the page.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  Lay(dc, [dc](LPCWSTR text, int length, RECT* rect, UINT format) { return DrawTextW(dc, text, length, rect, format); });
}

// Records the text as a GDI path instead of painting it, then sends the outlines as PostScript.
// Lay takes its line heights from the measuring call, so a failure while outlining loses that text
// but does not shift what follows.
int LanFaxCoverSheetPage::DrawTextAsPostScriptPath(CExtEscape& escape, HDC dc, LPCWSTR text, int length, RECT* rect,
                                                   UINT format) {
  if (!text || !rect) return 0;
  if (format & DT_CALCRECT) return DrawTextW(dc, text, length, rect, format);
  if (!BeginPath(dc)) return 0;
  int const height = DrawTextW(dc, text, length, rect, format);
  if (!EndPath(dc)) return 0;
  int const count = GetPath(dc, nullptr, nullptr, 0);
  // Text without outlines, such as blanks only, sends nothing but still reports its height.
  if (count <= 0) {
    AbortPath(dc);
    return height;
  }
  std::vector<POINT> points(static_cast<std::size_t>(count));
  std::vector<BYTE> types(static_cast<std::size_t>(count));
  if (GetPath(dc, points.data(), types.data(), count) == count) {
    std::string const path = PathAsPostScript(points.data(), types.data(), count);
    escape.SendBlockToBuffer(reinterpret_cast<unsigned char const*>(path.data()), static_cast<DWORD>(path.size()));
  }
  AbortPath(dc);
  return height;
}

// Turns GDI path points into one filled PostScript path. A move to (0,0), a line to (10,0) and a
// closing line to (0,10) give "xN 0 0 xM 10 0 xL 0 10 xL xC" and then "xF" on the next line.
std::string LanFaxCoverSheetPage::PathAsPostScript(POINT const* points, BYTE const* types, int count) {
  std::string out = "xN";
  bool open = false;
  int run = 0;
  for (int i = 0; i < count; ++i) {
    // The close flag is a bit combined with the point's type, so it is masked off before comparing
    // and kept apart.
    BYTE const type = types[i] & ~PT_CLOSEFIGURE;
    BYTE closes = types[i] & PT_CLOSEFIGURE;
    if (type == PT_MOVETO) {
      if (open) out.append(" xC\n");
      AppendPoint(&out, points[i], "xM");
      open = true;
    } else if (type == PT_BEZIERTO && i + 2 < count) {
      char text[96];
      std::snprintf(text, sizeof text, " %ld %ld %ld %ld %ld %ld -xc", static_cast<long>(points[i].x),
                    static_cast<long>(points[i].y), static_cast<long>(points[i + 1].x),
                    static_cast<long>(points[i + 1].y), static_cast<long>(points[i + 2].x),
                    static_cast<long>(points[i + 2].y));
      out.append(text);
      // GDI stores a curve as three points in a row and puts the close flag on the last, so the
      // flag is taken from there. Together with the loop's own step, i then moves past all three.
      closes = types[i + 2] & PT_CLOSEFIGURE;
      i += 2;
    } else {
      // A line, or a Bézier cut short at the path's end, goes to its point.
      AppendPoint(&out, points[i], "xL");
    }
    // Any point that does not close a figure counts towards the line break, a whole curve counting
    // once.
    if (closes && open) {
      out.append(" xC\n");
      open = false;
      run = 0;
    } else if (++run % kPointsPerLine == 0) {
      out.push_back('\n');
    }
  }
  // A last figure that carried no close flag is closed here, before the fill.
  if (open) out.append(" xC\n");
  out.append(" xF\n");
  return out;
}
