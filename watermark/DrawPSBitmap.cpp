// DrawPSBitmap: the PostScript of a bitmap watermark: rows kept in an array read from ASCII85
// (and run-length) text, then a procedure that places them for plain, N-up, imposed and fax
// pages and paints them as an image or, blended, through a mask of their non-white pixels.
#include "DrawPSBitmap.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "PackedDib.h"
#include "RasterConversion.h"

namespace {

constexpr DWORD kPreview = 0x1, kBlended = 0x2, kNup = 0x40, kImposed = 0x80, kRaw = 0x100;
constexpr DWORD kPortrait = 0x800, kLandscape = 0x1000, kRotated = 0x2000, kFax = 0x4000, kPendra = 0x8000;

// printf-style formatting into a string.
std::string Format(char const* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: once to measure, once to fill. The first pass uses up `args`, so the second needs
// the copy. The extra character leaves room for the terminator, which pop_back removes again; a
// formatting error gives an empty string.
std::string Format(char const* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int const n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  return text;
}

// A locked global block, unlocked when it goes (or earlier, after the rows).
class DibLock {
 public:
  explicit DibLock(HGLOBAL handle)
      : m_handle(handle), m_bytes(handle ? static_cast<unsigned char const*>(GlobalLock(handle)) : nullptr) {}
  ~DibLock() { Unlock(); }
  DibLock(DibLock const&) = delete;
  DibLock& operator=(DibLock const&) = delete;
  unsigned char const* Bytes() const { return m_bytes; }
  std::size_t Size() const { return m_bytes ? GlobalSize(m_handle) : 0; }
  // Clearing m_bytes makes a second call harmless, so the destructor may follow an early unlock.
  // Size() is 0 from then on, and pointers taken from Bytes() must no longer be read.
  void Unlock() {
    if (m_bytes) GlobalUnlock(m_handle);
    m_bytes = nullptr;
  }

 private:
  HGLOBAL m_handle;
  unsigned char const* m_bytes;
};

// Expects a boolean on the PostScript stack, which picks one of two clip rectangles: true takes
// the one shifted by half of xSPY. The leading `dup` keeps a copy of the boolean, because the
// translate text that follows needs it again.
constexpr char kImposedClip[] =
    "dup newpath {xDIFX 2 div xSC mul xWMX 2 div sub xseplw 2 mul add xWMMD cvi xWMY xSC mul xseplw 2 mul add xWMMD "
    "xSPY 2 div xWMMD add cvi moveto\nxDIFX 2 div xSC mul xWMX 2 div sub xseplw 2 mul add xWMMD cvi xSPY 2 div xWMY "
    "xSC mul sub xWMMD xSPY 2 div xWMMD add cvi lineto\n"
    "xSPX xDIFX 2 div xSC mul sub xWMX xSC mul add xseplw 2 mul sub xWMMD cvi xSPY 2 div xWMY xSC mul sub xWMMD xSPY "
    "2 div xWMMD add cvi lineto\n xSPX xDIFX 2 div xSC mul sub xWMX xSC mul add xseplw 2 mul sub xWMMD cvi xWMY xSC "
    "mul xseplw 2 mul add xWMMD xSPY 2 div xWMMD add cvi lineto}\n"
    "{xDIFX 2 div xSC mul xWMX 2 div sub xseplw 2 mul add xWMMD cvi xWMY xSC mul xseplw 2 mul add xWMMD cvi moveto\n"
    "xDIFX 2 div xSC mul xWMX 2 div sub xseplw 2 mul add xWMMD cvi xSPY 2 div xWMY xSC mul sub xWMMD cvi lineto\n"
    "xSPX xDIFX 2 div xSC mul sub xWMX xSC mul add xseplw 2 mul sub xWMMD cvi xSPY 2 div xWMY xSC mul sub xWMMD cvi "
    "lineto\nxSPX xDIFX 2 div xSC mul sub xWMX xSC mul add xseplw 2 mul sub xWMMD cvi xWMY xSC mul xseplw 2 mul add "
    "xWMMD cvi lineto}ifelse\nclosepath clip newpath\n";
// This clip and the next are set before the origin moves, so their corners are in untranslated
// coordinates. The closing `newpath` keeps the rectangle out of later painting.
constexpr char kNupClipFirst[] =
    "newpath papermarg_nup 2 div papermarg_nup 2 div moveto\npapermarg_nup 2 div nupv 2 get pagemarg_nup 2 mul add 1 "
    "add lineto\nnupv 1 get pagemarg_nup 2 mul add 1 add nupv 2 get pagemarg_nup 2 mul add 1 add lineto\nnupv 1 get "
    "pagemarg_nup 2 mul add 1 add papermarg_nup 2 div lineto\nclosepath clip newpath\n";
constexpr char kNupClipSecond[] =
    "newpath\npapermarg_nup 2 div neg papermarg_nup 2 div neg moveto\npapermarg_nup 2 div neg nupv 2 get pagemarg_nup "
    "add 1 sub lineto\nnupv 1 get pagemarg_nup add 1 sub nupv 2 get pagemarg_nup add 1 sub lineto\nnupv 1 get "
    "pagemarg_nup add 1 sub papermarg_nup 2 div neg lineto\nclosepath clip newpath\n";

}  // namespace

DrawPSBitmap::DrawPSBitmap(HDC dc, unsigned char const* colourTable, bool colour)
    : m_dc(dc), m_colourTable(colourTable), m_colour(colour) {}

DrawPSBitmap::~DrawPSBitmap() {
  if (m_output && m_output != INVALID_HANDLE_VALUE) CloseHandle(m_output);
}

void DrawPSBitmap::WriteText(std::string const& text) {
  if (text.empty() || m_output == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(m_output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Packs up to 4 bytes, highest first, into base-85 digits offset by 33, with missing bytes taken
// as 0. A group of n bytes gives n + 1 characters: the single byte 0xFF becomes "rr". The short
// form `z` stands for four real zero bytes, so a shorter group of zeros is spelled out.
void DrawPSBitmap::WriteAscii85Group(unsigned char const* bytes, int count) {
  if (count <= 0 || count > 4) return;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | (i < count ? bytes[i] : 0u);
  if (count == 4 && value == 0) {
    m_pending += 'z';
    return;
  }
  char digits[5];
  for (int i = 4; i >= 0; --i) {
    digits[i] = static_cast<char>(value % 85 + 33);
    value /= 85;
  }
  m_pending.append(digits, static_cast<std::size_t>(count) + 1);
}

// Each row is an ASCII85 stream of its own, closed by its end mark. Ten bytes make groups of 4, 4
// and 2, at most 5 + 5 + 3 characters plus the mark. m_pending is emptied so that the next row
// starts clean.
void DrawPSBitmap::WriteAscii85Row(unsigned char const* bytes, int count) {
  for (int at = 0; at < count; at += 4) WriteAscii85Group(bytes + at, std::min(4, count - at));
  m_pending += "~>";
  WriteText(m_pending);
  m_pending.clear();
}

bool DrawPSBitmap::Draw(HGLOBAL dibHandle, RECT const& rect, int pageWidth, int pageHeight, int width, int height,
                        int resolution, int orientation, DWORD flags, HANDLE output) {
  // Ownership passes here, before the checks, so the handle is closed by the destructor on the
  // failure path too.
  m_output = output;
  DibLock lock(dibHandle);
  PackedDib const dib(lock.Bytes(), lock.Size());
  if (!dib.Valid() || resolution <= 0) return false;
  int const rows = dib.Height();
  int const rowBytes = static_cast<int>(dib.RowBytes(m_colour));
  // Text that goes through Format needs its percent signs doubled, while plain literals go out as
  // they stand. The `begin` on userdict stays open until the `end` written by WriteDrawProcedure.
  WriteText(Format("%%%%Begin Talmo Bitmap Watermark Definition\nuserdict begin %d array /xWMpicstr exch def\n", rows));
  WriteText(Format("/xWMline 0 def /readdata { 0 1 %d 1 sub { /xWMstrix exch def\n", rows));
  // For each row the printer reads one letter: 110 is the code of `n`, a plain row; the other
  // letter, `r`, adds the run-length filter. It then fills a string of exactly rowBytes bytes and
  // stores it in the array.
  WriteText(Format("xWMpicstr xWMstrix currentfile read pop\n%d eq {currentfile /ASCII85Decode filter}{currentfile "
                   "/ASCII85Decode filter /RunLengthDecode filter}ifelse\n%d string readstring pop put } for } bind "
                   "def\n",
                   110, rowBytes));
  // The rows must follow directly. The interpreter takes the single newline as the end of the
  // name, so the next character that `readdata` reads is the first row's letter.
  WriteText("readdata\n");
  std::vector<unsigned char> raw(static_cast<std::size_t>(rowBytes));
  // Room for the worst case of run-length packing, one length byte for every 128 literal bytes: a
  // row of 256 bytes gets 260.
  std::vector<unsigned char> packed(raw.size() + raw.size() / 128 + 2);
  // The blended image matrix negates the height and the plain one does not, so blended rows are
  // stored in reverse to come out the same way up. With 100 rows, array entry 0 then holds picture
  // row 99.
  bool const bottomUp = (flags & kBlended) != 0;
  for (int i = 0; i < rows; ++i) {
    dib.ConvertRow(bottomUp ? rows - 1 - i : i, m_colourTable, m_colour, false, raw.data());
    int const n = PackBitsCompress(packed.data(), static_cast<int>(packed.size()), raw.data(), rowBytes);
    // The packed form is used just when it is shorter than the row; a failed or longer result
    // falls back to the plain bytes.
    if (n > 0 && n < rowBytes) {
      WriteText("r");
      WriteAscii85Row(packed.data(), n);
    } else {
      WriteText("n");
      WriteAscii85Row(raw.data(), rowBytes);
    }
  }
  lock.Unlock();
  WriteText("\n%%End Talmo Watermark Definition\n");
  WriteDrawProcedure(rect, pageWidth, pageHeight, width, height, dib.Width(), rows, resolution, orientation, flags);
  return true;
}

// Builds the procedure as one text and writes it at the end. It draws from the xWMpicstr array, so
// the rows must already have been sent and the dictionary opened by Draw must still be current.
void DrawPSBitmap::WriteDrawProcedure(RECT const& rect, int pageWidth, int pageHeight, int w, int h, int dibWidth,
                                      int dibHeight, int resolution, int orientation, DWORD flags) {
  int const left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
  // N-up and imposed placement take effect just with kRaw set and both preview and fax clear;
  // otherwise their flags are ignored.
  bool const placed = (flags & kRaw) && !(flags & kPreview) && !(flags & kFax);
  bool const nup = placed && (flags & kNup);
  bool const imposed = placed && (flags & kImposed);
  bool const blended = (flags & kBlended) != 0;
  std::string t;
  t += "%%Begin Talmo Bitmap Watermark Draw (Gen5)\n";
  // The graphics state is kept in XWMgstate, which the end of the procedure puts back. A flag left
  // by an earlier watermark is removed first, so that the tests below start afresh.
  t += "/XWMgstate gstate def\n/XWMStateFlag where {pop currentdict/XWMStateFlag undef}if\n";
  // The presence of `nupv` marks an N-up page. In that case one saved state is popped here, and
  // XWMStateFlag remembers to push one again at the end, which keeps the page's save and restore
  // pairs balanced.
  t += "/XWMNupFlag /nupv where {pop true}{false}ifelse def XWMNupFlag{/XWMStateFlag true def}if\n";
  t += "/XWMStateFlag where {pop XWMNupFlag{/XWMStateFlag true def grestore}if}{/XWMStateFlag false def}ifelse\n";
  // Hands the image operator one stored row per call and moves on. Past the last row it returns an
  // empty string, which PostScript takes as the end of the data.
  t += Format("/line 0 def /picdata { line %d lt { xWMpicstr line get line 1 add /line exch def } { () } ifelse } "
              "bind def\n",
              dibHeight);
  // Maps device pixels to points. Orientation 1 puts the origin at the top and runs y downwards: a
  // page height of 6600 at 600 dpi gives a shift of 792. The product is taken in 64 bits so that a
  // large height cannot overflow it. Other orientations swap the axes instead.
  if (orientation == 1) {
    long long const shift = static_cast<long long>(pageHeight) * 72 / resolution;
    t += Format("/xWMmatrix [72 %d div 0 0 -72 %d div 0 %lld] def\n", resolution, resolution, shift);
  } else {
    t += Format("/xWMmatrix [0 72 %d div 72 %d div 0 0 0] def\n", resolution, resolution);
  }
  // XWMmask gives 0 for a white pixel and 1 for another. In colour the three components are ANDed,
  // so white needs all of them at 255: 255, 255, 254 yields 254 and counts as painted.
  if (blended) {
    t += m_colour ? "/XWMmask {ofs imageWidth lt{xscanline ofs 3 mul 3 getinterval 255 exch{and} forall 255 eq "
                    "{0}{1}ifelse}{1}ifelse} def\n"
                  : "/XWMmask {ofs imageWidth lt{xscanline ofs get 255 eq {0}{1}ifelse}{1}ifelse} def\n";
    // Clips to a one-unit square at the corner of the clip path and measures what results; its
    // width becomes the pattern's XStep. With kPendra this is done under the identity matrix,
    // otherwise under the current one.
    t += (flags & kPendra)
             ? "gsave matrix setmatrix newpath clippath pathbbox pop pop 1 add moveto 1 0 rlineto 0 -1 rlineto -1 0 "
               "rlineto closepath clip\n/StripBBox [ pathbbox ] def grestore /clipwidth  StripBBox 2 get StripBBox 0 "
               "get sub def /flag 1 def\n"
             : "gsave newpath clippath pathbbox pop pop 1 add moveto 1 0 rlineto 0 -1 rlineto -1 0 rlineto closepath "
               "clip\n/StripBBox [ clippath pathbbox ] def grestore /clipwidth  StripBBox 2 get StripBBox 0 get sub "
               "def /flag 1 def\n";
  }
  // This branch pushes its own `false` so that the `pop` before the clip has a value to take. The
  // clip's corner is held at 0 or above, and its size at no more than the page's: a left edge of
  // -50 clips from 0, while the translate still uses -50.
  if (flags & kFax) {
    t += "false initgraphics xWMmatrix concat\n";
    t += "/DeviceGray setcolorspace\n";
    t += Format("pop %d %d %d %d rectclip\n", std::max(left, 0), std::max(top, 0), std::min(w, pageWidth),
                std::min(h, pageHeight));
    t += Format("%d %d translate\n%d %d scale\n", left, top, w, h);
  } else {
    if (nup) {
      t += "grestore\n";
      // The blended scale is 1 over the table entry for the product of nupv 3 and nupv 4: 4 gives
      // 1/8 and 6 gives 1/9. The plain form stays at 0.125. xSY is the negative of xSX, which
      // flips the vertical axis. xSC and xSCI both turn pixels into points, so 600 at 600 dpi
      // becomes 72.
      t += blended ? Format("1 [ 1 1 8 1 8 1 9 1 1 9 1 1 1 1 1 1 8] nupv 3 get nupv 4 get mul get div /xSX exch "
                            "def/xSY xSX neg def/xSC{72 mul %d div}def/xSCI{%d div 72 mul}def\n",
                            resolution, resolution)
                   : Format("/xSX 0.125 def/xSY xSX neg def/xSC{72 mul %d div}def/xSCI{%d div 72 mul}def\n",
                            resolution, resolution);
      // With Pscript_WinNT_Full defined the pixel matrix is applied afresh. Without it the current
      // matrix is saved into xWMmatrix and set again, because initgraphics would otherwise lose
      // it.
      t += "/Pscript_WinNT_Full where{pop initgraphics xWMmatrix concat}{xWMmatrix currentmatrix initgraphics "
           "setmatrix}ifelse\n";
      t += "gsave\n";
    } else {
      t += "initgraphics xWMmatrix concat\n";
      t += "/TlmOrFtpPage where {pop TlmOrFtpPage} if\n";
    }
    t += m_colour ? "/DeviceRGB setcolorspace\n" : "/DeviceGray setcolorspace\n";
    if (imposed && blended) {
      // xWMMD turns the points on top of the stack into pixels: 72 becomes 600 at 600 dpi. The
      // X3DBMd entries are wrapped in procedures, so they are looked up when used, not when
      // defined.
      t += Format("/xWMMD {%d mul 72 div} def /xSX {X3DBMd/SX get} def /xSY {X3DBMd/SY get} def /xWMX {X3DBMd/DPXMarg "
                  "get} def /xWMY {X3DBMd/DPYMarg get} def/xWMMGC {X3DBMd/Cgmax get} def\n",
                  resolution);
      t += "/xSC {X3DBMd/Sc get} def/xSPX {X3DBMd/SPX get} def /xSPY {X3DBMd/SPY get} def /xseplw {X3DBMd/seplw get} "
           "def /xDPPX {X3DBMd/DPPX get} def /xDPPY {X3DBMd/DPPY get} def\n/xDIFX {xSPX xDPPX sub} def /xDIFY {xSPY "
           "xDPPY sub} def\n";
      t += kImposedClip;
      // The boolean left by the clip text is used up here: true moves the picture on by half of
      // xSPY, matching the rectangle chosen. Both scales are negative, which turns the picture by
      // 180 degrees about its corner.
      t += Format("xSPX xWMMD 2 div dup %d xSC mul sub exch xSC mul add cvi\nexch xSPY xWMMD 2 div %d xSC mul sub %d 2 "
                  "div xSC mul add exch {xSPY xWMMD 2 div add}if cvi translate\n%d xSC mul neg %d xSC mul neg scale\n",
                  left, top, h, w, h);
    } else if (imposed) {
      t += "/xSC {X3DBMd/Sc get} def\n";
      // In the landscape form a `false` on the stack adds this half page to x. With left 1000, w
      // 400, xSC 0.5 and half 3300, x is 300 for true and 3600 for false.
      int const half = pageHeight / 2;
      if (flags & kLandscape)
        t += Format("%d %d sub xSC mul cvi exch false eq{%d add}if %d %d sub xSC mul cvi translate\n%d xSC mul %d xSC "
                    "mul scale\n",
                    left, w, half, top, h, w, h);
      else if (flags & kRotated)
        t += Format("%d exch %d 2 div xSC mul exch false eq{%d sub}if sub cvi %d %d xSC mul sub cvi translate\t\n%d "
                    "xSC mul %d xSC mul scale\n",
                    left, w, half, top, h, w, h);
      else
        t += Format("%d exch %d 2 div xSC mul exch exch false eq{%d sub}if sub cvi %d %d xSC mul sub cvi "
                    "translate\t\n%d xSC mul %d xSC mul scale\n",
                    left, w, half, top, h, w, h);
    } else if (nup) {
      // xWNR is true when the product of nupv 3 and nupv 4 is 2 or 6. The portrait form then
      // negates both scales, a further half turn.
      t += "nupv 3 get nupv 4 get mul dup 2 eq exch 6 eq or /xWNR exch def paperw_nup pagew_nup sub 2 div /XWMPgX "
           "exch def paperh_nup pageh_nup sub 2 mul xSCI /XWMPgY exch def\n";
      // Portrait is tested first, so it wins when both flags are set; with neither flag, the
      // middle form applies.
      if (flags & kPortrait) {
        t += kNupClipFirst;
        // A negative top is measured from the page height and another from the paper height, each
        // with its own margin correction.
        t += Format("pop %d xSCI cvi %d dup 0 lt{pageh_nup exch sub xSCI XWMPgY 2 mul sub}{paperh_nup exch sub xSCI "
                    "XWMPgY sub}ifelse translate\n",
                    left, top);
        t += Format("%d xSX mul xWNR{neg}if %d xSY mul xWNR{neg}if scale nupangle 2 mul rotate\n", w, h);
      } else if (!(flags & kLandscape)) {
        t += kNupClipSecond;
        t += Format("pop pagew_nup %d sub %d sub xSCI papermarg_nup add 1 add cvi pageh_nup %d sub xSCI papermarg_nup "
                    "add 1 add cvi translate\n%d xSX mul %d xSY mul neg scale\n90 rotate\n",
                    top, w, left, h, w);
      } else {
        t += kNupClipFirst;
        t += Format("pop %d xSCI papermarg_nup 2 div add 1 sub cvi %d papermarg_nup 2 div sub 1 add xSCI cvi "
                    "translate\n%d xSX mul neg %d xSY mul neg scale\n90 rotate\n",
                    top, left, h, w);
      }
    } else {
      // The `pop` drops a value that must already be on the stack. The unit square is then
      // stretched to w by h at the corner, which is the space the image is drawn in.
      t += Format("pop %d %d translate\n%d %d scale\n", left, top, w, h);
    }
  }
  t += Format("/imageHeight %d def /imageWidth %d def\n", dibHeight, dibWidth);
  if (blended) {
    // Builds one mask row per call, 8 pixels to a byte with the leftmost in the highest bit.
    // `flag` flips after each pixel and again at the start of each row. As a row has an even
    // number of columns, this gives a checkerboard: a pixel is painted just where the flag is 1
    // and XWMmask gives 1, so about half of the non-white pixels let the page show through.
    t += "/masknumbytes imageWidth 8 idiv 1 add def /maskstr masknumbytes string def\n/xli 0 def /maskdata { /mask 0 "
         "def /ofs 0 def /flag flag 1 eq{0}{1}ifelse store /xscanline xWMpicstr\n";
    t += "xli get store 0 1 maskstr length 1 sub { maskstr exch mask 0 1 7 { exch 2 mul flag 1 eq{XWMmask add}if "
         "exch\n/flag flag 1 eq{0}{1} ifelse store /ofs ofs 1 add store\n";
    // The picture is painted in strips of at most 100 rows, each with a pattern of its own.
    t += "pop } for put } for maskstr /xli xli 1 add store } bind def /stripheight 100 def 1 stripheight imageHeight "
         "{\n/strip_inity exch def /line strip_inity def strip_inity stripheight add imageHeight ge\n";
    t += "{ imageHeight strip_inity sub } { stripheight } ifelse /thisstripheight exch def gsave newpath\n0 "
         "imageHeight strip_inity sub imageHeight div moveto 1  0 rlineto 0 thisstripheight imageHeight div neg "
         "rlineto\n";
    t += "-1 0 rlineto closepath clip /StripBBox [ clippath pathbbox ] def grestore gsave << /PaintType 1 "
         "/PatternType 1\n";
    t += "/TilingType 3 /BBox StripBBox /XStep clipwidth /YStep StripBBox 3 get StripBBox 1 get sub /PaintProc { pop ";
    // The pattern's cell is the strip of the picture itself. `line` is set back inside PaintProc
    // because the interpreter may run that procedure more than once, and each run must start at
    // the strip's own row.
    t += Format("%s /line strip_inity def << /ImageType 1 /Height thisstripheight /Width imageWidth\n/ImageMatrix [ "
                "imageWidth 0 0 imageHeight neg 0 imageHeight strip_inity sub ] /BitsPerComponent 8\n",
                m_colour ? "1 1 1 setrgbcolor" : "1 setgray");
    t += Format("/MultipleDataSources false /Decode [%s] /DataSource {picdata} >> image } >> matrix makepattern "
                "setpattern\n",
                m_colour ? "0 1 0 1 0 1" : "0 1");
    // The mask is padded to whole bytes, so 10 pixels make 16 columns, but the matrix still maps
    // imageWidth columns to the unit square, which keeps mask and picture aligned across. Decode
    // [1 0] makes the 1 bits the painted ones, and they are filled with the pattern set above.
    t += "<< /ImageType 1 /Height thisstripheight /Width masknumbytes 8 mul /ImageMatrix [ imageWidth 0 0 imageHeight "
         "neg 0 imageHeight strip_inity sub ]\n/Decode [1 0] /BitsPerComponent  1 /DataSource {maskdata} /Interpolate "
         "false def>> imagemask grestore } for\n";
  } else {
    t += "/xWMimgDict 20 dict def\nxWMimgDict begin\n/ImageType 1 def\n/Height imageHeight def\n/Width imageWidth "
         "def\n/ImageMatrix [Width 0 0 Height 0 0] def\n/MultipleDataSources false def\n/DataSource { picdata } cvx "
         "def\n";
    // Decode needs one pair per component: three for RGB rows, one for grey.
    t += Format("/BitsPerComponent 8 def\n/Decode [%s] def\n/Interpolate false def\nend\n",
                m_colour ? "0 1 0 1 0 1" : "0 1");
    t += "xWMimgDict image\n";
  }
  // Puts back the state saved at the start, then pushes one again on N-up pages to make up for the
  // `grestore` done there.
  t += "XWMgstate setgstate\nXWMStateFlag {gsave}if\n";
  // This `end` closes the userdict opened in Draw, so the two texts must be sent as a pair.
  t += "end\n%%End Talmo Watermark Draw\n";
  WriteText(t);
}
