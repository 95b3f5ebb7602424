// PackedDib: the bounds of a packed DIB checked once, its rows converted by the raster helpers.
#include "PackedDib.h"

#include <cstdlib>
#include <cstring>

#include "RasterConversion.h"

namespace {

// Pictures wider or taller than this are refused (the PCL XL image sizes are 16-bit).
constexpr long kMaxSide = 65535;

}  // namespace

// The checks run in order and each failure returns at once, so m_valid turns true only on the last
// line. Fields filled before a failed check keep their values, which is why Valid() has to be
// asked before anything else is used. The block is not copied: m_table and m_bits point into it,
// so it must outlive this object.
PackedDib::PackedDib(unsigned char const* block, std::size_t size) {
  if (!block || size < sizeof(BITMAPINFOHEADER)) return;
  std::memcpy(&m_header, block, sizeof m_header);
  if (m_header.biSize < sizeof(BITMAPINFOHEADER) || m_header.biSize > size || m_header.biCompression != BI_RGB) return;
  long const height = m_header.biHeight;
  if (m_header.biWidth <= 0 || m_header.biWidth > kMaxSide || height == 0 || std::labs(height) > kMaxSide) return;
  m_width = m_header.biWidth;
  m_height = static_cast<int>(std::labs(height));
  m_bottomUp = height > 0;
  m_bitCount = m_header.biBitCount;
  switch (m_bitCount) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return;
  }
  if (m_bitCount <= 8) {
    // A count of zero stands for the full table of the depth, so 4 bits give 1 << 4 = 16 entries.
    // Above 8 bits m_colours stays 0 and the rows follow the header directly.
    m_colours = m_header.biClrUsed ? static_cast<int>(m_header.biClrUsed) : 1 << m_bitCount;
    if (m_colours > 256) return;
  }
  std::size_t const tableBytes = static_cast<std::size_t>(m_colours) * 4;
  std::size_t const rowsAt = m_header.biSize + tableBytes;
  // The stride comes from the image size, as the writers take it, and must hold a whole row.
  std::size_t const minStride = ((static_cast<std::size_t>(m_bitCount) * m_width + 31) / 32) * 4;
  // For 24 bits and a width of 5, minStride is (120 + 31) / 32 * 4 = 16 bytes, 15 of pixels and
  // one of padding.
  std::size_t imageSize = m_header.biSizeImage ? m_header.biSizeImage : minStride * m_height;
  m_stride = imageSize / static_cast<std::size_t>(m_height);
  // The order matters: the first test rules out a zero divisor, the second keeps size - rowsAt
  // from wrapping, and dividing avoids a product of stride and height that could overflow.
  if (m_stride < minStride || rowsAt > size || (size - rowsAt) / m_stride < static_cast<std::size_t>(m_height)) return;
  m_table = m_colours ? block + m_header.biSize : nullptr;
  m_bits = block + rowsAt;
  if (m_colours) {
    // LookupPaletteColor reads this layout: the entry count at bytes 2 and 3, low byte first (256
    // is stored as 0x00, 0x01), then red, green, blue. The DIB table holds blue first, hence the
    // swap; the flags byte stays 0.
    m_ownPalette.assign(4 + tableBytes, 0);
    m_ownPalette[0] = 0x00;
    m_ownPalette[1] = 0x03;
    m_ownPalette[2] = static_cast<unsigned char>(m_colours & 0xFF);
    m_ownPalette[3] = static_cast<unsigned char>(m_colours >> 8);
    for (int i = 0; i < m_colours; ++i) {
      m_ownPalette[4 + i * 4] = m_table[i * 4 + 2];
      m_ownPalette[4 + i * 4 + 1] = m_table[i * 4 + 1];
      m_ownPalette[4 + i * 4 + 2] = m_table[i * 4];
    }
  }
  m_valid = true;
}

unsigned char const* PackedDib::RowFromTop(int top) const {
  // With 10 bottom-up rows, top 0 is stored row 9. The argument is not checked and must lie in 0
  // to m_height - 1.
  int const stored = m_bottomUp ? m_height - 1 - top : top;
  return m_bits + m_stride * static_cast<std::size_t>(stored);
}

void PackedDib::ConvertRow(int top, unsigned char const* palette, bool colour, bool keepOrder,
                           unsigned char* out) const {
  unsigned char const* row = RowFromTop(top);
  unsigned char const* table = palette ? palette : (m_ownPalette.empty() ? nullptr : m_ownPalette.data());
  switch (m_bitCount) {
    case 24:
      ConvertPixels24(row, m_width * 3, out, colour, keepOrder);
      break;
    case 32:
      // Four bytes a pixel: blue, green, red taken, the fourth left out.
      for (int x = 0; x < m_width; ++x) {
        unsigned char const* p = row + x * 4;
        if (!colour) out[x] = p[0];
        else if (keepOrder) std::memcpy(out + x * 3, p, 3);
        else out[x * 3] = p[2], out[x * 3 + 1] = p[1], out[x * 3 + 2] = p[0];
      }
      break;
    case 16:
      ExpandRgb555(row, m_width, out, colour);
      break;
    case 8:
      ExpandPalette8(table, row, m_width, out, colour);
      break;
    default:
      ExpandPaletteBits(table, row, m_width, out, m_bitCount, colour);
      break;
  }
}
