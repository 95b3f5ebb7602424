// PackedDib: a checked view of a packed device-independent bitmap (header, colour table, rows)
// and the conversion of its rows into gray or RGB bytes for the bitmap writers.
#pragma once

#include <cstddef>
#include <vector>

#include "tlmwin/gdi.h"

/// The parts of a packed DIB whose header, colour table and rows all lie inside its block.
class PackedDib {
 public:
  /// Checks the block; Valid() is false when a part does not fit or the depth is not served.
  PackedDib(unsigned char const* block, std::size_t size);

  bool Valid() const { return m_valid; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BitCount() const { return m_bitCount; }
  std::size_t Stride() const { return m_stride; }
  BITMAPINFOHEADER const& Header() const { return m_header; }
  unsigned char const* ColourTable() const { return m_table; }
  int ColourCount() const { return m_colours; }
  /// Row `top` counted from the top of the picture (DIB rows are stored bottom-up).
  unsigned char const* RowFromTop(int top) const;
  /// The rows as the dither reads them: the top row first.
  unsigned char const* Bits() const { return m_bits; }
  bool BottomUp() const { return m_bottomUp; }

  /// The bytes one converted row takes: width x 3 in colour, else width.
  std::size_t RowBytes(bool colour) const { return static_cast<std::size_t>(m_width) * (colour ? 3 : 1); }
  /// Converts row `top` into `out` (RowBytes long) through the logical palette `palette` (4-byte
  /// header, then red, green, blue, flags an entry), or the DIB's own table when it is null.
  void ConvertRow(int top, unsigned char const* palette, bool colour, bool keepOrder, unsigned char* out) const;

 private:
  bool m_valid = false;
  BITMAPINFOHEADER m_header{};
  int m_width = 0, m_height = 0, m_bitCount = 0, m_colours = 0;
  bool m_bottomUp = true;
  std::size_t m_stride = 0;
  unsigned char const* m_table = nullptr;
  unsigned char const* m_bits = nullptr;
  std::vector<unsigned char> m_ownPalette;  // the DIB's table as a logical palette
};
