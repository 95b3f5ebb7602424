// The two halves of the layer's GDI meet here: Gdi.cpp keeps DCs, fonts, pens and brushes; the
// drawing state of memory DCs (resolution, mapping, transforms, clip, path, DIB) lives in
// GdiPaths.cpp, which reaches the first half only through these calls.
#pragma once

#include <cstddef>
#include <string>

#include "tlmwin/gdi.h"

namespace tlm::platform::ui {

/// What Gdi.cpp keeps of one DC.
struct DcBasics {
  HWND window = nullptr;
  bool windowDc = false;  ///< made by GetDC (a window's or the screen's): fixed metrics
  HFONT font = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  COLORREF text = 0;
  COLORREF background = 0;
  int bkMode = 0;
};

// Served by Gdi.cpp.
bool GetDcBasics(HDC hdc, DcBasics* out);
/// Puts back the selections and colours of a saved state (the window stays).
bool SetDcBasics(HDC hdc, DcBasics const& basics);
/// The logical font of a created font; false for a stock font or another object.
bool LogFontOf(HFONT font, LOGFONTW* out);
/// The colour of a brush.
bool BrushColourOf(HBRUSH brush, COLORREF* out);

// Served by GdiPaths.cpp.
/// The resolution of a DC for GetDeviceCaps (96 unless made by CreateResolutionDC or copied).
int DcResolution(HDC hdc, int index);
/// A new memory DC takes the resolution of the DC it is compatible with.
void InheritDcState(HDC made, HDC source);
void ForgetDcState(HDC hdc);
/// The extent of a text in the DC's created font; false when the DC keeps the fixed metrics.
bool MeasureText(HDC hdc, LPCWSTR text, int count, SIZE* out);
/// A line of text in visual order (see DrawTextW); false when the ui area's object cannot be
/// loaded or the text is refused.
bool VisualOrder(LPCWSTR text, int count, bool rightToLeft, std::u16string* out);
/// Objects Gdi.cpp does not keep (DIBs, regions): selecting a bitmap into a DC, deleting them.
bool SelectOtherObject(HDC hdc, HGDIOBJ object, HGDIOBJ* previous);
bool DeleteOtherObject(HGDIOBJ object);
struct DecodedPicture;
/// Decodes a picture file with the ui area's object; false when the object cannot be loaded or
/// the bytes are no picture within the bound.
bool DecodePictureFile(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out);
/// A 32-bit top-down DIB section holding the picture and its resolution; null when none can be made.
HBITMAP NewPictureBitmap(DecodedPicture&& picture);
/// The sides and resolution of a DIB section; false for another handle.
bool DibFacts(HBITMAP bitmap, int* width, int* height, LONG* xPelsPerMeter, LONG* yPelsPerMeter);

}  // namespace tlm::platform::ui
