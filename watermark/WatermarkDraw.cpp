// xWmDraw, UIxWmDraw and xWmDrawPreview: a short-lived watermark object per drawing, made from
// the file's section, drawn into the stream or on the context; failures answer 0.
#include "WatermarkDraw.h"

#include <algorithm>

#include "ByteBuffer.h"
#include "CBmpWaterMark.h"
#include "CTxtWaterMark.h"
#include "TalmoException.h"
#include "WatermarkIni.h"

namespace {

// Turns a watermark id in a settings file into one drawing, on a context or into an output handle.
// The entry points check their arguments and the section's version, ask IsBitmapWatermark which
// kind it is, and build a mark object that lives for that call alone. The preview makes up a
// DEVMODE and a world transform, then draws through the GDI entry point. Exceptions thrown while
// drawing end as the answer 0.
constexpr DWORD kPreview = 0x1;

// The section's version is one this code draws.
bool Drawable(LPCWSTR path, int id) {
  // A missing Version key reads as 0, so the test turns away only sections whose number is above
  // kVersion.
  return WatermarkIni(path).ReadInt(WatermarkIni::SectionOf(id), u"Version") <= CWaterMark::kVersion;
}

// A bitmap section drawn into the stream: the orientation a booklet layout asks for, the page
// turned for landscape, the image placed at the print quality.
int DrawBitmap(HANDLE printer, HDC dc, int id, DWORD flags, DEVMODEW const* devmode, LPCWSTR path, HANDLE output,
               DWORD languageFlags, ByteBuffer const* halftone, int halftoneX, int halftoneY) {
  int width = devmode->dmPaperWidth, length = devmode->dmPaperLength;
  int orientation = devmode->dmOrientation;
  // With 0x80 and 0x100 set and 0x1 clear, bit 0x800 decides the orientation instead of the
  // DEVMODE, and width and length keep their DEVMODE order. For example, flags 0x980 become
  // landscape with 0x1180, and 0x3180 become portrait with 0x980.
  if ((flags & 0x80) && (flags & 0x100) && !(flags & 0x1)) {
    if (flags & 0x800) {
      orientation = DMORIENT_LANDSCAPE;
      flags = (flags & ~DWORD{0x800}) | 0x1000;
    } else {
      orientation = DMORIENT_PORTRAIT;
      flags = (flags & ~DWORD{0x3000}) | 0x800;
    }
  } else if (orientation == DMORIENT_LANDSCAPE) {
    // The DEVMODE gives the paper as if upright, so 2100 x 2970 tenths of a millimetre becomes
    // 2970 x 2100 here.
    std::swap(width, length);
  }
  HalftoneMatrix matrix;
  // A null or empty buffer leaves the matrix as its default constructor made it.
  if (halftone && !halftone->empty())
    matrix = HalftoneMatrix{halftone->data(), halftone->size(), halftoneX, halftoneY};
  CBmpWaterMark mark(id, path, printer, devmode->dmColor == DMCOLOR_COLOR);
  return mark.Draw(dc, flags, orientation, width, length, devmode->dmPrintQuality, output, languageFlags, matrix);
}

// A bitmap section drawn on the context: the page at the DEVMODE's print quality, turned for
// landscape.
int DrawBitmapPreview(HANDLE printer, HDC dc, int id, DWORD flags, DEVMODEW const* devmode, LPCWSTR path,
                      HANDLE output) {
  int width = devmode->dmPaperWidth, length = devmode->dmPaperLength;
  if (devmode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, length);
  CBmpWaterMark mark(id, path, printer, devmode->dmColor == DMCOLOR_COLOR);
  return mark.DrawPreview(dc, flags, devmode->dmOrientation, width, length, devmode->dmPrintQuality, output);
}

// The draw shared by the two entry points; bitmap sections are drawn by the bitmap writers.
int DrawText(bool stream, HANDLE printer, HDC dc, int id, DWORD flags, FILETIME const* printTime,
             DEVMODEW const* devmode, int scale, LPCWSTR path, HANDLE output, DWORD languageFlags) {
  if (IsBitmapWatermark(id, path)) return 0;
  int width = devmode->dmPaperWidth, length = devmode->dmPaperLength;
  if (devmode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, length);
  // dmPrintQuality may hold a negative quality code instead of dots per inch, so the larger value
  // wins: -4 with a dmYResolution of 600 gives 600.
  int const resolution = std::max<int>(devmode->dmYResolution, devmode->dmPrintQuality);
  CTxtWaterMark mark(id, path, printer, devmode->dmColor == DMCOLOR_COLOR);
  // Without a print time the mark keeps whatever time it set for itself.
  if (printTime) mark.SetPrintTime(*printTime);
  return stream ? mark.DrawToStream(dc, flags, devmode->dmColor, devmode->dmOrientation, width, length, resolution,
                                    scale, output, languageFlags)
                : mark.DrawToDevice(dc, flags, devmode->dmColor, devmode->dmOrientation, width, length, resolution,
                                    scale);
}

}  // namespace

int xWmDraw(HANDLE printer, HDC dc, int id, DWORD flags, FILETIME const* printTime, DEVMODEW const* devmode,
            int scale, LPCWSTR path, HANDLE output, DWORD languageFlags, ByteBuffer* halftone, BOOL,
            int halftoneX, int halftoneY) {
  // The output is the drawing's to close; one that never reaches a drawing is closed here.
  if (!dc || !devmode || !path || id <= 0 || !Drawable(path, id)) {
    // Both null and INVALID_HANDLE_VALUE stand for no output, and neither may reach CloseHandle.
    if (output && output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return 0;
  }
  try {
    // The halftone matrix matters only to the bitmap branch, the print time and scale only to the
    // text branch.
    if (IsBitmapWatermark(id, path))
      return DrawBitmap(printer, dc, id, flags, devmode, path, output, languageFlags, halftone, halftoneX, halftoneY);
    return DrawText(true, printer, dc, id, flags, printTime, devmode, scale, path, output, languageFlags);
  } catch (...) {
    return 0;
  }
}

int UIxWmDraw(HANDLE printer, HDC dc, int id, DWORD flags, FILETIME const* printTime, DEVMODEW const* devmode,
              int scale, LPCWSTR path, HANDLE output) {
  if (!dc || !devmode || !path || id <= 0 || !Drawable(path, id)) return 0;
  try {
    if (IsBitmapWatermark(id, path)) return DrawBitmapPreview(printer, dc, id, flags, devmode, path, output);
    // Text goes straight to the context, so the caller's output handle is not passed on; only the
    // bitmap branch receives it.
    return DrawText(false, printer, dc, id, flags, printTime, devmode, scale, path, INVALID_HANDLE_VALUE, 0);
  } catch (...) {
    return 0;
  }
}

int xWmDrawPreview(HDC dc, HANDLE printer, RECT const* target, SIZE paperSize, RECT const* printable, int id,
                   DWORD flags, LPCWSTR path) {
  if (!dc || !path || id <= 0 || !target || !Drawable(path, id)) return 0;
  // Both sizes are divisors in the scale factors below, as are the two resolutions checked next.
  if (paperSize.cx <= 0 || paperSize.cy <= 0) return 0;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  int const dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpiX <= 0 || dpiY <= 0) return 0;
  int const rectWidth = target->right - target->left, rectHeight = target->bottom - target->top;
  DEVMODEW devmode{};
  // Portrait, so that the drawing code does not swap the page sides: the sizes below are already
  // as laid out.
  devmode.dmOrientation = 1;
  devmode.dmScale = 100;
  devmode.dmPrintQuality = static_cast<short>(dpiX);
  devmode.dmYResolution = static_cast<short>(dpiY);
  devmode.dmColor = (flags & 0x4000) ? 1 : DMCOLOR_COLOR;
  bool const text = !IsBitmapWatermark(id, path);
  // A text mark's page is the target rectangle in tenths of a millimetre: 480 pixels at 96 dpi
  // give 480 * 254 / 96 = 1270. A bitmap mark gets the real paper size.
  devmode.dmPaperWidth = static_cast<short>(text ? MulDiv(rectWidth, 254, dpiX) : paperSize.cx);
  devmode.dmPaperLength = static_cast<short>(text ? MulDiv(rectHeight, 254, dpiY) : paperSize.cy);
  // The ratio of the target's physical size to the paper's: 1270 tenths shown for a paper 2100
  // wide give about 0.605.
  double const h = static_cast<double>(rectWidth) / dpiX * 254 / paperSize.cx;
  double const v = static_cast<double>(rectHeight) / dpiY * 254 / paperSize.cy;
  RECT clip = *target;
  if (printable) {
    // The printable area is in paper units and is scaled to device pixels: a left edge of 50 at h
    // = 0.605 and 96 dpi lies 11 pixels right of the target's edge.
    clip = RECT{target->left + static_cast<LONG>(printable->left * h * dpiX / 254),
                target->top + static_cast<LONG>(printable->top * v * dpiY / 254),
                target->left + static_cast<LONG>(printable->right * h * dpiX / 254),
                target->top + static_cast<LONG>(printable->bottom * v * dpiY / 254)};
  }
  // Saved before the clip, mapping mode and transform change, so that one RestoreDC puts the
  // caller's context back.
  int const saved = SaveDC(dc);
  HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  // Clip regions are in device units, so the world transform set below does not scale this one.
  SelectClipRgn(dc, region);
  // World transforms are accepted only in the advanced graphics mode, so this must precede
  // ModifyWorldTransform.
  SetGraphicsMode(dc, GM_ADVANCED);
  SetMapMode(dc, MM_TEXT);
  XFORM const placement{static_cast<FLOAT>(h), 0, 0, static_cast<FLOAT>(v), static_cast<FLOAT>(target->left),
                        static_cast<FLOAT>(target->top)};
  ModifyWorldTransform(dc, &placement, MWT_RIGHTMULTIPLY);
  int const drawn = UIxWmDraw(printer, dc, id, flags | kPreview, &now, &devmode, 100, path, INVALID_HANDLE_VALUE);
  if (saved) RestoreDC(dc, saved);
  // SelectClipRgn works on a copy, so the region is still ours to delete.
  DeleteObject(region);
  return drawn;
}
