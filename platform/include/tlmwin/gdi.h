// GDI of memory device contexts: fonts with real outlines, mapping and world transforms, saved
// states, clip rectangles, paths recorded from text, and filling a path into a DIB.
#pragma once

#include <cstddef>

#include "tlmwin/com.h"
#include "tlmwin/types.h"
#include "tlmwin/ui.h"

TLM_DECLARE_HANDLE(HRGN);

// XFORM, the world transform, is declared with the device contexts in tlmwin/ui.h.

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
#define BI_RGB 0
#define DIB_RGB_COLORS 0

#define MM_TEXT 1
#define GM_COMPATIBLE 1
#define GM_ADVANCED 2
#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3
#define TA_LEFT 0u
#define TA_TOP 0u
#define TA_RIGHT 2u
#define TA_CENTER 6u
#define TA_BOTTOM 8u
#define TA_BASELINE 24u
#define GDI_ERROR 0xFFFFFFFFu
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06
#define R2_MASKPEN 9
#define R2_COPYPEN 13
#define RGN_AND 1
#define RGN_COPY 5
#define NULLREGION 1
#define SIMPLEREGION 2
#define FW_NORMAL 400
#define FW_BOLD 700

/// The metrics of the selected font. A window's DC answers the fixed metrics (8 by 16).
TLM_API BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm);
TLM_API UINT SetTextAlign(HDC hdc, UINT align);
TLM_API UINT GetTextAlign(HDC hdc);
/// Only MM_TEXT is served (one logical unit is one device pixel).
TLM_API int SetMapMode(HDC hdc, int mode);
TLM_API int GetMapMode(HDC hdc);
TLM_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
TLM_API BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt);
TLM_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
TLM_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt);
TLM_API BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
TLM_API int SetGraphicsMode(HDC hdc, int mode);
TLM_API int GetGraphicsMode(HDC hdc);
/// Only in GM_ADVANCED; MWT_RIGHTMULTIPLY makes the transform the current one times `lpxf`.
TLM_API BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode);
TLM_API BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf);
TLM_API BOOL GetWorldTransform(HDC hdc, XFORM* lpxf);
/// Pushes the DC's state; answers the new depth, 0 on failure.
TLM_API int SaveDC(HDC hdc);
/// Pops to a depth (negative: relative to the current one).
TLM_API BOOL RestoreDC(HDC hdc, int nSavedDC);
TLM_API HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
/// A copy of the region becomes the DC's clip region (null: none).
TLM_API int SelectClipRgn(HDC hdc, HRGN hrgn);
TLM_API int GetClipBox(HDC hdc, LPRECT lprect);
TLM_API int SetROP2(HDC hdc, int rop2);
TLM_API int GetROP2(HDC hdc);
/// Text at a point: inside a path bracket its glyph outlines join the path, else it is recorded
/// as ExtTextOutW records it.
TLM_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
TLM_API BOOL BeginPath(HDC hdc);
TLM_API BOOL EndPath(HDC hdc);
TLM_API BOOL AbortPath(HDC hdc);
/// The closed path (kept in device units) in the DC's current logical units. With cpt 0 answers the number of points; else copies at
/// most cpt points and types, or -1 with ERROR_BUFFER_OVERFLOW when they do not fit.
TLM_API int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt);
/// Turns every Bézier of the closed path into lines.
TLM_API BOOL FlattenPath(HDC hdc);
/// Fills the closed path with the selected brush (ROP2 applied) into the selected DIB, then
/// discards the path.
TLM_API BOOL FillPath(HDC hdc);
/// A 32-bit top-down or bottom-up DIB whose bits the caller may read; only BI_RGB, 32 bits.
TLM_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                 DWORD offset);

/// The rows of a DIB section into `lpvBits` as the header of `lpbmi` asks (24 or 32 bits, BI_RGB,
/// bottom-up for a positive height): lines `start` to `start + cLines`, answering how many were
/// copied. With a header whose biBitCount is 0, fills in the section's own header; with no bits,
/// the image size of the header asked for. The header also gets the picture's resolution (its
/// pixels a metre, 0 when the file named none).
TLM_API int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage);

// ---- Stretching DIBs and palettes ----------------------------------------------------------

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define SRCCOPY 0x00CC0020u
#define SRCAND 0x008800C6u
/// The stretch mode of a DC (every mode draws nearest-neighbour here); answers the one before, 0
/// for an unknown DC or mode.
TLM_API int SetStretchBltMode(HDC hdc, int mode);
TLM_API int GetStretchBltMode(HDC hdc);
/// Draws the source rectangle of a packed DIB's rows (1, 4, 8, 16, 24 or 32 bits, BI_RGB, colours
/// from its table: DIB_RGB_COLORS) into the destination rectangle of the DC's selected DIB section
/// through the DC's mapping, world transform (scale and offset) and clip, with SRCCOPY or SRCAND;
/// answers the source's scan lines, 0 on failure. A DC without a selected DIB draws nothing.
TLM_API int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                          int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                          DWORD rop);

TLM_DECLARE_HANDLE(HPALETTE);
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
/// A logical palette (its entries are kept; true-colour DCs draw without it); DeleteObject frees it.
TLM_API HPALETTE CreatePalette(const LOGPALETTE* plpal);
/// Selects a palette into a DC and answers the one before (null for the first), or null for a bad handle.
TLM_API HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
/// The number of entries mapped into the system palette: 0 on these true-colour DCs.
TLM_API UINT RealizePalette(HDC hdc);

// ---- OLE picture loading ------------------------------------------------------------------

#define PICTYPE_BITMAP 1
using OLE_HANDLE = UINT;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

struct IStream;
extern const IID IID_IPicture;  // {7BF80980-BF32-101A-8BBB-00AA00300CAB}

/// A loaded picture: its bitmap (a DIB section the picture owns and deletes on its last Release)
/// and its size in hundredths of a millimetre.
struct IPicture : IUnknown {
  STDMETHOD(get_Handle)(OLE_HANDLE* pHandle) = 0;
  STDMETHOD(get_Type)(SHORT* pType) = 0;
  STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* pWidth) = 0;
  STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* pHeight) = 0;

 protected:
  ~IPicture() = default;
};

/// Loads `lSize` bytes of the stream (0: up to its end) as a picture: BMP, JPEG, PNG or GIF (its
/// first image). CTL_E_INVALIDPICTURE for bytes that are no whole picture, one past the size
/// bound, a truncated file or a palette that does not fit.
TLM_API HRESULT OleLoadPicture(IStream* lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);
#define CTL_E_INVALIDPICTURE TLM_HR(0x800A017C)

namespace tlm::platform {

/// The largest picture OleLoadPicture decodes: width x height x 4 bytes (an A3 page at 1200 dots
/// per inch, 14031 x 19843 pixels, fits).
inline constexpr std::size_t kMaxPicturePixelBytes = std::size_t{1200} * 1000 * 1000;

/// A memory device context of the given resolution, standing for a printer's context where a
/// drawing needs the printer's dots per inch (GetDeviceCaps LOGPIXELSX/LOGPIXELSY answer them).
HDC CreateResolutionDC(int dpiX, int dpiY);

}  // namespace tlm::platform
