// DrawPSBitmap: a bitmap watermark written as a PostScript definition whose rows travel as
// ASCII85 text (run-length packed where that is shorter), followed by the procedure that draws it.
#pragma once

#include <string>

#include "tlmwin/windows.h"

class PackedDib;

/// One draw call: the output handle is taken over and closed by the destructor.
class DrawPSBitmap {
 public:
  DrawPSBitmap(HDC dc, unsigned char const* colourTable, bool colour);
  virtual ~DrawPSBitmap();
  DrawPSBitmap(DrawPSBitmap const&) = delete;
  DrawPSBitmap& operator=(DrawPSBitmap const&) = delete;

  /// Writes the definition and the drawing procedure. The DIB arrives locked and is unlocked
  /// after its rows. False when the DIB cannot be read.
  bool Draw(HGLOBAL dib, RECT const& rect, int pageWidth, int pageHeight, int width, int height, int resolution,
            int orientation, DWORD flags, HANDLE output);
  /// The procedure that places and paints the defined rows.
  void WriteDrawProcedure(RECT const& rect, int pageWidth, int pageHeight, int width, int height, int dibWidth,
                          int dibHeight, int resolution, int orientation, DWORD flags);

  void WriteText(std::string const& text);
  /// `count` bytes as ASCII85 text ending with "~>".
  void WriteAscii85Row(unsigned char const* bytes, int count);
  /// One group of one to four bytes; a full group of zeros is "z".
  void WriteAscii85Group(unsigned char const* bytes, int count);

 private:
  [[maybe_unused]] HDC m_dc;
  unsigned char const* m_colourTable;
  bool m_colour;
  HANDLE m_output = INVALID_HANDLE_VALUE;
  std::string m_pending;  // text gathered for one write
};
