// CTxtWaterMark's drawing set-up: the time stamp, the font at the device's size, the page-centre
// origin, the anchor and the mixed colour; the outline recorded as a path and handed to the
// page-description writer, or filled on the context for the preview.
#include <cmath>
#include <cstring>

#include "CTxtWaterMark.h"
#include "WatermarkTimeStamp.h"

namespace {

constexpr DWORD kPreview = 0x1;
constexpr DWORD kBlended = 0x2;
constexpr DWORD kPostScript = 0x4;
// Adds the page centre to the viewport origin already set, where the origin would otherwise be
// replaced by the centre.
constexpr DWORD kMoveOrigin = 0x8;
// Tested against languageFlags, not flags: in flags the same bit value means N-up to the
// PostScript writer.
constexpr DWORD kLanguagePclXl = 0x40;

// A created font and what it replaced on the DC, put back and deleted at the end of a scope.
class SelectedFont {
 public:
  SelectedFont(HDC dc, LOGFONTW const& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
    if (font_) old_ = SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    if (!font_) return;
    // The old font goes back first, because a font should not be deleted while a device context
    // still has it selected.
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  // A copy would restore and delete the same font twice.
  SelectedFont(SelectedFont const&) = delete;
  SelectedFont& operator=(SelectedFont const&) = delete;
  explicit operator bool() const { return font_ != nullptr; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

int CTxtWaterMark::DrawToStream(HDC dc, DWORD flags, short dmColor, short, int width, int length, int resolution,
                                int scale, HANDLE output, DWORD languageFlags) {
  return Draw(Target::Stream, dc, flags, dmColor, width, length, resolution, scale, output, languageFlags);
}

int CTxtWaterMark::DrawToDevice(HDC dc, DWORD flags, short dmColor, short, int width, int length, int resolution,
                                int scale) {
  return Draw(Target::Device, dc, flags, dmColor, width, length, resolution, scale, INVALID_HANDLE_VALUE, 0);
}

int CTxtWaterMark::Draw(Target target, HDC dc, DWORD flags, short dmColor, int width, int length, int resolution,
                        int scale, HANDLE output, DWORD languageFlags) {
  // WriteBytes sends to this handle; the device target passes INVALID_HANDLE_VALUE, which turns
  // any write into nothing.
  m_output = output;
  bool const postScript = (flags & kPostScript) && !(flags & kPreview);
  CXString text = GetDateTimeAutoUpdate() == 1 ? FormatWatermarkTimeStamp(&m_printTime, m_timeStampFormat) : m_text;
  if (scale <= 0) scale = 100;
  int const saved = SaveDC(dc);
  LOGFONTW font = GetLogFont();
  // The stored height is in points, and a negative lfHeight asks for character height rather than
  // cell height. 48 points at 600 dpi give 400 pixels, so -400 at scale 100 and -800 at scale 50:
  // a smaller scale enlarges the font.
  font.lfHeight = MulDiv(m_font.lfHeight, GetDeviceCaps(dc, LOGPIXELSY), 72) * -100 / scale;
  SetMapMode(dc, MM_TEXT);
  POINT oldWindow{}, oldViewport{};
  SetWindowOrgEx(dc, 0, 0, &oldWindow);
  POINT const centre = PageCentre(width, length, resolution);
  if (flags & kMoveOrigin) OffsetViewportOrgEx(dc, centre.x, centre.y, &oldViewport);
  else SetViewportOrgEx(dc, centre.x, centre.y, &oldViewport);

  int drawn = 0;
  TEXTMETRICW metrics{};
  {
    // The metrics come from an unrotated copy of the font. The inner scope ends before the rotated
    // font is selected, so the two selections are undone in the right order.
    LOGFONTW flat = font;
    flat.lfEscapement = flat.lfOrientation = 0;
    SelectedFont measure(dc, flat);
    if (measure) GetTextMetricsW(dc, &metrics);
  }
  // In the compatible graphics mode, GDI expects orientation and escapement to be equal.
  font.lfOrientation = font.lfEscapement;
  SelectedFont selected(dc, font);
  if (selected) {
    SetTextAlign(dc, TA_BASELINE | TA_CENTER);
    // Offsets are hundredths of an inch: 150 at 600 dpi is 900 pixels. The y offset is negated
    // because y grows downwards in MM_TEXT, so a positive value moves the text up.
    POINT anchor{resolution * m_xOffset / 100, -(resolution * m_yOffset / 100)};
    if (target == Target::Device) {
      // The preview centres the text's middle, not its baseline, on the anchor.
      double const a = font.lfEscapement / 10.0 * M_PI / 180.0;
      anchor.x += static_cast<LONG>(std::sin(a) * metrics.tmHeight / 4);
      anchor.y += static_cast<LONG>(std::cos(a) * metrics.tmHeight / 4);
    }
    int const density = DrawnDensity(m_density);
    COLORREF const colour = MixedColour(m_red, m_green, m_blue, density);
    // With an opaque background the text's background box would become part of the path as well.
    SetBkMode(dc, TRANSPARENT);
    CXString const drawnText = target == Target::Device ? text + CXString(u" ") : text;
    // Between BeginPath and EndPath, TextOutW paints nothing and only records outlines. The
    // writers or FillPath must use the path before RestoreDC below.
    BeginPath(dc);
    TextOutW(dc, anchor.x, anchor.y, drawnText, drawnText.GetLength());
    EndPath(dc);
    if (target == Target::Stream) {
      if (postScript) {
        int const mode = (flags & kBlended) ? 128 : 0;
        WritePostScript(dc, text, dmColor, resolution, colour, density, mode, centre, POINT{0, 0}, flags, anchor);
      } else if (languageFlags & kLanguagePclXl) {
        WritePclXl(dc, text, dmColor, colour, centre, flags, anchor);
      } else {
        WriteHpgl2(dc, text, dmColor, resolution, colour, density, centre, flags, anchor);
      }
    } else {
      HBRUSH brush = CreateSolidBrush(colour);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      // R2_MASKPEN combines the brush with the pixels already there by AND, so dark page content
      // stays visible under a blended watermark.
      int const oldMix = SetROP2(dc, (flags & kBlended) ? R2_MASKPEN : R2_COPYPEN);
      FillPath(dc);
      SetROP2(dc, oldMix);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
    }
    drawn = 1;
  }
  // The origins are put back by hand as well, which covers the case where SaveDC returned 0 and
  // RestoreDC is skipped.
  SetWindowOrgEx(dc, oldWindow.x, oldWindow.y, nullptr);
  SetViewportOrgEx(dc, oldViewport.x, oldViewport.y, nullptr);
  if (saved) RestoreDC(dc, saved);
  return drawn;
}

void CTxtWaterMark::WriteBytes(void const* bytes, std::size_t size) {
  if (m_output == INVALID_HANDLE_VALUE || !m_output || size == 0) return;
  DWORD written = 0;
  WriteFile(m_output, bytes, static_cast<DWORD>(size), &written, nullptr);  // errors are ignored
}

void CTxtWaterMark::WriteString(CXString const& text) {
  // Trailing zero bytes are dropped so that no terminator lands in the printer data.
  std::vector<char> bytes = text.GetAsMultiByte();
  while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  WriteBytes(bytes.data(), bytes.size());
}

void CTxtWaterMark::WriteAscii(char const* text) { WriteBytes(text, std::strlen(text)); }
