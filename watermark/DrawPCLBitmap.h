// DrawPCLBitmap: a bitmap watermark written as PCL 5 raster graphics (delta rows, dithered for
// monochrome devices) or as a PCL XL image (run-length or JPEG blocks).
#pragma once

#include <cstddef>
#include <string>

#include "ByteBuffer.h"
#include "JpegCompressor.h"
#include "tlmwin/windows.h"

/// A halftone threshold matrix of sizeX columns and sizeY rows, held in `size` bytes.
struct HalftoneMatrix {
  unsigned char const* bytes = nullptr;
  std::size_t size = 0;
  int sizeX = 16, sizeY = 16;
  /// Whether the bytes hold the whole matrix.
  bool Usable() const {
    return bytes && sizeX > 0 && sizeY > 0 && size / static_cast<std::size_t>(sizeX) >= static_cast<std::size_t>(sizeY);
  }
};

/// One draw call: the output handle is taken over and closed by the destructor.
class DrawPCLBitmap {
 public:
  /// `colourTable` is a logical palette block for palette images (null: the DIB's own table).
  DrawPCLBitmap(HDC dc, unsigned char const* colourTable, bool colour);
  virtual ~DrawPCLBitmap();
  DrawPCLBitmap(DrawPCLBitmap const&) = delete;
  DrawPCLBitmap& operator=(DrawPCLBitmap const&) = delete;

  /// PCL 5 raster of the DIB at the rectangle's corner; `width` and `height` are the displayed
  /// size in device pixels at `resolution`. Monochrome rows are dithered with `matrix` (a
  /// built-in 16 x 16 one when it is not usable). False when the DIB cannot be read.
  bool DrawPcl5Raster(HGLOBAL dib, RECT const& rect, int width, int height, int resolution, DWORD flags,
                      HANDLE output, HalftoneMatrix const& matrix);
  /// A PCL XL image of the DIB drawn into the rectangle's corner at the displayed size.
  bool DrawPclXlImage(HGLOBAL dib, RECT const& rect, int width, int height, DWORD flags, HANDLE output);

  /// Writes the text's bytes (nothing for an empty text).
  void WriteText(std::string const& text);
  /// Writes the bytes and releases them.
  void WriteBytes(ByteBuffer& bytes);

 private:
  [[maybe_unused]] HDC m_dc;
  unsigned char const* m_colourTable;
  bool m_colour;
  HANDLE m_output = INVALID_HANDLE_VALUE;
  ByteBuffer m_row;
  bool m_modeZero = true;
  int m_xlCompression = 1;
  JpegCompressor m_jpeg;
};
