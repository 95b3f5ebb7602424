// CTxtWaterMark::WritePostScript: the text's outline as a PostScript procedure: the coordinate
// system for the page (fax, N-up, imposed or plain), an 8 × 8 mask pattern in the mixed colour,
// then each character's figures filled on their own.
#include <cstdio>
#include <string>

#include "CTxtWaterMark.h"
#include "RecordedOutline.h"

namespace {

// These bits share one flags word with those the drawing set-up reads. Blending is not tested here
// as a flag; it arrives as mode 128.
constexpr DWORD kPreview = 0x1;
constexpr DWORD kBackground = 0x10;
constexpr DWORD kNup = 0x40;
constexpr DWORD kImposed = 0x80;
constexpr DWORD kRaw = 0x100;
constexpr DWORD kPortrait = 0x800;
constexpr DWORD kLandscape = 0x1000;
constexpr DWORD kRotatedLandscape = 0x2000;
constexpr DWORD kFax = 0x4000;
constexpr DWORD kPendra = 0x8000;
constexpr DWORD kOtherSide = 0x10000;
constexpr DWORD kBrowserNup = 0x20000;
constexpr DWORD kRotated180 = 0x40000;
// A line of glyph operators ends after this many.
constexpr int kOperatorsPerLine = 10;

// Short operator names used by the rest of the output. The comma is defined as load, so "/xP/put ,
// d" binds xP to put itself; the figure loop below relies on xN, xM, xL, -xc, xC and xF.
constexpr char kHeader1[] =
    "/d/def load def/,/load load d /xP/put , d/xV/div , d/xM/moveto , d/-x/rlineto , d/xN/newpath , d/xC/closepath , "
    "d/xL/lineto , d/-xc/curveto , d/xF/fill , d/xEO/eofill , d\n";
// Keeps the graphics state for the setgstate at the end. If XWMStateFlag is already known and
// XWMNupFlag is true, a grestore is done and the flag set to true, which the closing "gsave"
// balances; if it is unknown, it starts as false.
constexpr char kHeader2[] =
    "/XWMgstate gstate d\n/XWMStateFlag where {pop XWMNupFlag{globaldict/XWMStateFlag true xP grestore}if}"
    "{globaldict/XWMStateFlag false xP}ifelse\n";
// Consecutive pieces of a single procedure, so their order matters. Shorthands such as ~, ! and @
// are not defined by the two headers and have to come from the surrounding job.
constexpr char const* kNupProcedure[] = {
    "/XWMstartnup{/pgy_nup ~ store/pgx_nup ~ store nupv aload !/ny_nup ~ store/nx_nup ~ store/pageh_nup ~ "
    "store/pagew_nup ~ store/borderlinewidth ~ store @/nupangle ~ store R\n",
    "clippath /nups pathbbox 3 -1 $ sub papermarg_nup sub ny_nup V pagemarg_nup sub pageh_nup V ~ 3 -1 $ sub "
    "papermarg_nup sub nx_nup V pagemarg_nup sub pagew_nup V 2 copy gt{~}if\n",
    "! store nups @ +S/paperw_nup pagew_nup pagemarg_nup nups V add store/paperh_nup pageh_nup pagemarg_nup nups V "
    "add store pathbbox $m aload ! pagemarg_nup nups V\n",
    "@ 8 ^ 11 ^ sub paperh_nup ny_nup mul sub add 2 V ~ 9 ^ 12 ^ sub paperw_nup nx_nup mul sub add 2 V 7 ^ 0 "
    "eq{8 -4 $ 4 2 $ 8 4 $}if 8 -2 $ add 0 gt{9}{neg 7}\n",
    "? ^ add 4 -1 $ sub ~ 5 -2 $ add 0 gt{5}{neg 3}? ^ add 3 -1 $ sub 2 copy/yoffset ~ store/xoffset ~ store + ! ! "
    "! !/paperw_nup paperw_nup paperh_nup $m\n",
    "idtransform abs/paperh_nup ~ store abs store/pagew_nup pagew_nup pageh_nup $m idtransform abs/pageh_nup ~ "
    "store abs store $m 0 get abs $m 1 get abs lt{/nx_nup ny_nup/ny_nup nx_nup store store}if\n",
    "borderlinewidth 0 gt{.48 nups V @/borderlinewidth ~ store Lw}{/framenup F d}?} d\n",
};

// printf into a string.
template <class... Args>
std::string Format(char const* format, Args... args) {
  // The first call only measures. The second may write one byte more than size(), which is the
  // terminator std::string keeps; a failed measurement gives an empty string.
  int const n = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

// The matrix lines of the watermark's coordinate system.
std::string Matrix(DWORD flags, int resolution, int length72, bool concat) {
  // Portrait scales pixels to points and flips y: at 600 dpi with L = 842, pixel row 0 lands at
  // 842 and row 7014 near 0. The other matrix swaps the axes and needs no offset.
  std::string out = (flags & kPortrait)
                        ? Format("/WMmatrix [72 %d xV 0 0 -72 %d xV 0 %d] d\n", resolution, resolution, length72)
                        : Format("/WMmatrix [0 72 %d xV 72 %d xV 0 0 0] d\n", resolution, resolution);
  // With concat the page starts from default graphics and the matrix above applies. Without it,
  // currentmatrix overwrites WMmatrix with the job's present matrix, which setmatrix puts back
  // after initgraphics has reset the rest.
  out += concat ? "initgraphics WMmatrix concat\n" : "WMmatrix currentmatrix initgraphics setmatrix\n";
  return out;
}

}  // namespace

// The density parameter has no name because the colour passed in is already mixed with it.
void CTxtWaterMark::WritePostScript(HDC dc, CXString const& text, short dmColor, int resolution, COLORREF colour,
                                    int, int mode, POINT centre, POINT extra, DWORD flags, POINT at) {
  RecordedOutline const outline = RecordedOutline::Read(dc, text, at, false);
  // Leaving before any output means no state is saved or procedure defined for a text without
  // outline.
  if (outline.Empty()) return;
  bool const fax = flags & kFax;
  bool const preview = flags & kPreview;
  // Fax and preview each switch off both N-up and imposition. Imposition also needs the raw bit
  // and is tested before N-up when the page is placed, while N-up still decides the matrix and the
  // number scaling.
  bool const nup = (flags & kNup) && !preview && !fax;
  bool const imposed = (flags & kImposed) && (flags & kRaw) && !preview && !fax;
  bool const raw = (flags & kRaw) && !preview;
  bool const background = flags & kBackground;
  bool const portraitLike = !(flags & (kLandscape | kRotatedLandscape));
  // The centre is half the page, so these are the page's pixels: centre 2480, 3507 gives 4960 ×
  // 7014, and at 600 dpi L is 842 points.
  unsigned const W = static_cast<unsigned>(2 * centre.x), H = static_cast<unsigned>(2 * centre.y);
  int const L = MulDiv(static_cast<int>(H), 72, resolution);
  int const gray = GrayLevel(colour);
  std::string ps = std::string(kHeader1) + kHeader2;

  if (fax) {
    ps += Matrix(flags, resolution, L, true);
    ps += Format("0 0 %u %u rectclip\n%u %u translate\n", W, H, static_cast<unsigned>(centre.x), static_cast<unsigned>(centre.y));
  } else {
    if (!nup) ps += Matrix(flags, resolution, L, raw);
    // Leaves the job's TlmOrFtpPage value on the stack. Each placement branch below must take
    // exactly that one operand, by an eq test or a pop, or the stack goes out of step.
    ps += "/TlmOrFtpPage where {pop TlmOrFtpPage} if\n";
    if (imposed) {
      if (portraitLike) {
        // Moves the origin to the middle of one half of the page. With centre.y 3507 the y is 3507
        // - 1753 = 1754 or 3507 + 1753 = 5260; the page value picks which, and kOtherSide reverses
        // the choice.
        ps += Format((flags & kOtherSide) ? "%d exch %d exch true eq {neg}if %d add translate\n"
                                          : "%d exch %d exch false eq {neg}if %d add translate\n",
                     static_cast<int>(centre.x), static_cast<int>(centre.y / 2), static_cast<int>(centre.y));
        ps += "-90 rotate\n";
      } else {
        // The same choice across the width: the origin lands a quarter or three quarters along,
        // depending on whether the page value equals Rot180.
        ps += Format("%d exch X3DBMd/Rot180 get eq {neg}if %d add %d translate\n", static_cast<int>(centre.x / 2),
                     static_cast<int>(centre.x), static_cast<int>(centre.y));
        if (flags & kOtherSide) ps += "X3DBMd/Rot180 get {90}{-90}ifelse rotate\n";
        else if (flags & kRotatedLandscape) ps += "90 rotate\n";
        else ps += "X3DBMd/Rot180 get {-90}{90}ifelse rotate\n";
      }
    } else if (nup) {
      // Defined only for a background watermark, the same condition under which it is called near
      // the end.
      if (background)
        for (char const* line : kNupProcedure) ps += line;
      WORD major = 0, minor = 0, build = 0, sub = 0;
      bool const oldBrowser = (flags & kBrowserNup) && m_os.GetInternetExplorerVersion(major, minor, build, sub) && major < 10;
      if (oldBrowser) {
        ps += "/xSX 1 d/xSY xSX d /xX/mul , d\npop\n";
        ps += Format("%u %u translate\n", static_cast<unsigned>(centre.x), static_cast<unsigned>(centre.y));
      } else {
        // At 600 dpi xSX is 0.125. xSY is its negative, since recorded y grows downwards and
        // PostScript's y upwards; the origin goes to the middle of the device's page size.
        ps += Format("/xSX %f d/xSY xSX neg d /xX/mul , d\npop\n", 75.0 / resolution);
        ps += Format("0 0 %u %u rectclip\ncurrentpagedevice /PageSize get aload pop 2 div exch 2 div exch translate\n", W, H);
      }
      if (flags & kLandscape) ps += "90 rotate\n";
      else if (flags & kRotatedLandscape) ps += "-90 rotate\n";
    } else {
      ps += Format("pop 0 0 %u %u rectclip\n%u %u translate\n", W, H, static_cast<unsigned>(centre.x),
                   static_cast<unsigned>(centre.y));
      if (flags & (kRotated180 | kRotatedLandscape)) ps += "180 rotate\n";
    }
  }

  // PaintType 2 makes a tile that carries shape only, so the colour is supplied with each setcolor
  // and the colour space is named as Pattern plus a base space.
  ps += "\n<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8]/XStep 8/YStep 8\n/PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] ";
  // imagemask with true paints the 1 bits: all FF is solid, while AA and 55 in turn paint every
  // second dot and let the page show through.
  if (!(mode & 128)) ps += "{< FF FF FF FF FF FF FF FF >}";
  else if (flags & kPendra) ps += "{< B6 6D DA B5 6B D6 AD 5B >}";
  else ps += "{< AA 55 AA 55 AA 55 AA 55 >}";
  ps += " imagemask}\n>>matrix makepattern /mypattern exch d\n";

  // The fax colour is chosen once the pattern it names is defined.
  if (fax) {
    ps += Format("[/Pattern /DeviceGray] setcolorspace\n%d 255 xV mypattern setcolor\n", gray);
  } else {
    if (dmColor == DMCOLOR_COLOR)
      ps += Format("[/Pattern /DeviceRGB] setcolorspace\n%d 255 xV %d 255 xV %d 255 xV mypattern setcolor\n",
                   static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                   static_cast<int>((colour >> 16) & 0xFF));
    else
      ps += Format("[/Pattern /DeviceGray] setcolorspace\n%d 255 xV mypattern setcolor\n", gray);
    // Two pages share the sheet, so the outline is halved. The pattern was made before this scale
    // and keeps its tile size.
    if (imposed) ps += "0.5 0.5 scale\n";
  }

  std::size_t index = 0;
  for (int count : outline.perCharacter) {
    if (count <= 0) continue;
    ps += "xN ";
    int onLine = 0;
    bool closed = true;
    std::size_t const end = index + static_cast<std::size_t>(count);
    while (index < end) {
      BYTE const type = outline.types[index] & ~PT_CLOSEFIGURE;
      // A Bézier segment takes three entries, two control points and the end point, and the
      // closing mark sits on the last of them.
      int const points = type == PT_BEZIERTO ? 3 : 1;
      // An incomplete triple ends the character; index is then set to its end so that the next
      // character starts at its own points.
      if (index + points > end) break;
      bool const closing = outline.types[index + points - 1] & PT_CLOSEFIGURE;
      // A closing operator ends its line anyway, so the tenth operator breaks the line only when
      // it does not close.
      bool const breakLine = !closing && onLine + 1 == kOperatorsPerLine;
      // The points are relative to the page centre, because the drawing set-up put the origin
      // there; the translate above places them on the page.
      auto X = [&](std::size_t i) { return static_cast<int>(outline.points[i].x + extra.x); };
      auto Y = [&](std::size_t i) { return static_cast<int>(outline.points[i].y + extra.y); };
      char const* tail = closing ? " xC\n" : breakLine ? "\n" : "";
      if (type == PT_BEZIERTO) {
        ps += nup ? Format(" %d xSX xX %d xSY xX %d xSX xX %d xSY xX %d xSX xX %d xSX neg xX -xc", X(index), Y(index),
                           X(index + 1), Y(index + 1), X(index + 2), Y(index + 2))
                  : Format(" %d %d %d %d %d %d -xc", X(index), Y(index), X(index + 1), Y(index + 1), X(index + 2),
                           Y(index + 2));
      } else {
        char const* op = type == PT_MOVETO ? "xM" : "xL";
        ps += nup ? Format(" %d xSX xX %d xSY xX %s", X(index), Y(index), op) : Format(" %d %d %s", X(index), Y(index), op);
      }
      ps += tail;
      onLine = closing || breakLine ? 0 : onLine + 1;
      closed = closing;
      index += static_cast<std::size_t>(points);
    }
    index = end;
    // Closes a last figure whose final entry had no closing mark.
    if (!closed) ps += " xC\n";
    ps += "xF\n";
  }
  if (nup && background) ps += "nupangle pgx_nup pgy_nup XWMstartnup\n";
  // Undoes the matrix, clip and colour set above, so the job continues in its own state.
  ps += "XWMgstate setgstate\n";
  ps += "XWMStateFlag {gsave}if\n";
  WriteBytes(ps.data(), ps.size());
}
