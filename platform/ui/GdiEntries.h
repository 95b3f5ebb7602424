// The entry table of libtlmplatform_ui.so: glyph outlines and metrics of fonts found by
// fontconfig and read by FreeType, the filling of paths into DIB bits by cairo, and the decoding
// of picture files (BMP of our own, JPEG by libjpeg, PNG by libpng, GIF by giflib), and the
// visual order of bidirectional text by GNU FriBidi.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/AreaModule.h"
#include "tlmwin/types.h"

namespace tlm::platform::ui {

/// What a logical font asks for: face, em or cell height in pixels, weight and slant.
struct FontRequest {
  std::u16string face;
  LONG height = 0;  ///< as lfHeight: negative an em height, positive a cell height, 0 a default
  LONG weight = 0;
  bool italic = false;
};

/// The metrics of a font at its size, in pixels (unhinted, rounded).
struct FontFacts {
  LONG ascent = 0, descent = 0, emHeight = 0, averageWidth = 0, maxWidth = 0;
  std::u16string family;  ///< the face fontconfig answered
};

/// One point of an outline in text space: x along the baseline, y upwards, in pixels.
struct OutlinePoint {
  double x, y;
  BYTE type;  ///< PT_MOVETO, PT_LINETO or PT_BEZIERTO, with PT_CLOSEFIGURE on a figure's last point
};

/// The outlines of a text laid out from the origin without kerning or ligatures, and its advance.
struct TextOutline {
  std::vector<OutlinePoint> points;
  double advance = 0;
};

/// A path to fill into 32-bit DIB bits (device pixels, one figure per move-to).
struct FillRequest {
  unsigned char* bits;
  int width, height, stride;
  bool bottomUp;
  RECT clip;
  bool clipped;
  std::vector<POINT> points;
  std::vector<BYTE> types;
  COLORREF colour;
  int rop2;
};

/// A decoded picture: top-down rows of blue, green, red and an unused byte a pixel, and the
/// resolution the file names (0 when it names none).
struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> bgrx;
  LONG xPelsPerMeter = 0, yPelsPerMeter = 0;
};

struct GdiEntries {
  bool (*facts)(FontRequest const& font, FontFacts* out);
  bool (*outline)(FontRequest const& font, char16_t const* text, int count, TextOutline* out);
  bool (*fill)(FillRequest const& request);
  /// False for bytes that are not a whole picture of a known format, or whose width x height x 4
  /// exceeds `maxPixelBytes`.
  bool (*decodePicture)(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out);
  /// A line of text in visual order; its base direction right-to-left, or else that of its first
  /// strong character. False for a bad argument.
  bool (*visualOrder)(char16_t const* text, int count, bool rightToLeft, std::u16string* out);
};

}  // namespace tlm::platform::ui
