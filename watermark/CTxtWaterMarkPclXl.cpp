// CTxtWaterMark::WritePclXl: the text's outline as one PCL XL path through the emitter: the
// page state, the brush in the mixed colour, each character's figures as cursor moves, line and
// Bézier runs and closes, painted once; the bytes reach the output file in one write.
#include "CTxtWaterMark.h"
#include "PCLXLEmitter.h"
#include "RecordedOutline.h"

namespace {

constexpr DWORD kBlended = 0x2;
// PCL XL enumerations: colour spaces, the opaque transfer mode and the even-odd fill rule.
constexpr unsigned char kGraySpace = 1;
constexpr unsigned char kRgbSpace = 2;
constexpr unsigned char kOpaque = 0;
constexpr unsigned char kEvenOdd = 1;

// The kind of a path entry without its closing mark.
BYTE Kind(BYTE type) { return type & ~PT_CLOSEFIGURE; }
bool Closes(BYTE type) { return (type & PT_CLOSEFIGURE) != 0; }

}  // namespace

void CTxtWaterMark::WritePclXl(HDC dc, CXString const& text, short dmColor, COLORREF colour, POINT centre,
                               DWORD flags, POINT at) {
  bool const colourJob = dmColor == DMCOLOR_COLOR;
  PCLXLEmitter xl;
  ByteBuffer out;
  xl.xl_setcliptopage(out);
  if (colourJob) xl.xl_setpageorigin(SHORT{50}, SHORT{50}, out);
  else xl.xl_setpageorigin(SHORT{100}, SHORT{100}, out);
  xl.xl_setpagescale(1.0f, 1.0f, out);
  xl.xl_setcolorspace_simple(colourJob ? kRgbSpace : kGraySpace, out);
  xl.xl_setpainttxmode(kOpaque, out);
  xl.xl_setrop((flags & kBlended) ? 160 : 240, out);
  xl.xl_setfillmode(kEvenOdd, out);
  xl.xl_setpensource_null(out);

  RecordedOutline outline = RecordedOutline::Read(dc, text, at, false);
  if (!outline.Empty()) {
    if (colourJob) xl.xl_setbrushsource_rgb(colour, out);
    else xl.xl_setbrushsource_gray(static_cast<unsigned char>(GrayLevel(colour)), out);
    for (POINT& p : outline.points) {
      p.x += centre.x;
      p.y += centre.y;
    }
    xl.xl_newpath(out);
    bool ok = true;
    POINT current = centre;
    std::size_t index = 0;
    for (int count : outline.perCharacter) {
      std::size_t const end = index + static_cast<std::size_t>(count);
      while (ok && index < end) {
        BYTE const type = outline.types[index];
        BYTE const kind = Kind(type);
        if (kind == PT_MOVETO) {
          ok = xl.xl_setcursor(outline.points[index], out);
          current = outline.points[index];
          if (ok && Closes(type)) ok = xl.xl_closesubpath(out);
          ++index;
          continue;
        }
        if (kind != PT_LINETO && kind != PT_BEZIERTO) {
          // A bare closing mark.
          if (Closes(type)) ok = xl.xl_closesubpath(out);
          ++index;
          continue;
        }
        // A run of entries of one kind, up to and with the first that closes its figure; Bézier
        // runs hold whole triples only.
        std::size_t const step = kind == PT_BEZIERTO ? 3 : 1;
        std::size_t last = index;
        while (last + step <= end && Kind(outline.types[last]) == kind) {
          last += step;
          if (Closes(outline.types[last - 1])) break;
        }
        if (last == index) {
          index = end;  // a Bézier entry without its three points: nothing more of this character
          break;
        }
        int const points = static_cast<int>(last - index);
        ok = kind == PT_LINETO ? xl.xl_linepath(points, &outline.points[index], current, out)
                               : xl.xl_bezierpath(points, &outline.points[index], current, out);
        if (ok && Closes(outline.types[last - 1])) ok = xl.xl_closesubpath(out);
        index = last;
      }
      index = end;
    }
    xl.xl_paintpath(out);
  }
  WriteBytes(out.data(), out.size());
}
