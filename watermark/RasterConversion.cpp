// Raster row converters and compressors: the per-row work of bitmap watermarks, over caller
// buffers and without allocation.
#include "RasterConversion.h"

#include <cstdint>
#include <cstring>

namespace {

// Works on caller buffers one call at a time and keeps no state between calls. The converters
// advance their output by the bytes each pixel took and return the total, with palette depths
// resolved through LookupPaletteColor. The two compressors check the remaining capacity before
// each write and return -length when it runs out, at which point the destination may already hold
// part of the output. The dither takes a whole picture instead, turning each pixel into a gray
// level that it compares with a repeating threshold matrix.
constexpr int kMaxPiece = 128;    // PackBits pieces, literal or repeated
constexpr int kMaxDeltaRun = 8;   // changed bytes one delta-row command carries
// The offset field has five bits. The value 31 also announces that more offset bytes follow, so 30
// is the largest offset that fits in the command alone.
constexpr int kDeltaOffsetInCommand = 31;

// The byte a five-bit channel becomes.
unsigned char Expand5(unsigned value) { return static_cast<unsigned char>(value * 8.2258 + 0.4999); }

// Writes a pixel of three channels in the requested form; answers the bytes written.
int PutPixel(unsigned char* destination, unsigned char red, unsigned char green, unsigned char blue, bool colour) {
  // Gray output is the red channel alone, not a luminance. Callers add the returned count to their
  // output pointer.
  destination[0] = red;
  if (!colour) return 1;
  destination[1] = green;
  destination[2] = blue;
  return 3;
}

// Red, green and blue of pixel `x` of one DIB row.
void PixelOfRow(unsigned char const* row, int x, int bitsPerPixel, unsigned char const* table, int colourCount,
                unsigned& red, unsigned& green, unsigned& blue) {
  // Starting from zero makes an index without a table entry come out black.
  red = green = blue = 0;
  if (bitsPerPixel <= 8) {
    int perByte = 8 / bitsPerPixel;
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives byte 1 and shift 8 - 4 *
    // 2 = 0, the low half.
    unsigned shift = static_cast<unsigned>(8 - bitsPerPixel * (x % perByte + 1));
    unsigned index = (row[x / perByte] >> shift) & ((1u << bitsPerPixel) - 1);
    if (!table || static_cast<int>(index) >= colourCount) return;
    blue = table[index * 4];
    green = table[index * 4 + 1];
    red = table[index * 4 + 2];
  } else if (bitsPerPixel == 16) {
    unsigned word = row[x * 2] | (row[x * 2 + 1] << 8);
    // Integer division truncates here, so level 16 becomes 131, while Expand5 makes 132 of it.
    red = ((word >> 10) & 31) * 255 / 31;
    green = ((word >> 5) & 31) * 255 / 31;
    blue = (word & 31) * 255 / 31;
  } else {
    unsigned char const* pixel = row + x * (bitsPerPixel / 8);
    blue = pixel[0];
    green = pixel[1];
    red = pixel[2];
  }
}

// The gray level that is the paper itself: never inked, whatever a matrix cell holds. A matrix
// of 256 thresholds parts 257 levels, so a cell of 255 would otherwise print on white.
constexpr unsigned kPaperWhite = 255;

// The luminance 0.3 R + 0.59 G + 0.11 B rounded to the nearest level, in exact integers: white
// is 255 and black 0 (truncating each term would make white 254).
unsigned GrayLevel(unsigned red, unsigned green, unsigned blue) { return (30 * red + 59 * green + 11 * blue + 50) / 100; }

}  // namespace

int ConvertPixels24(unsigned char const* source, int sourceBytes, unsigned char* destination, bool colour,
                    bool keepOrder) {
  if (!source || sourceBytes <= 0 || !destination) return 0;
  // The division drops a partial pixel: 10 bytes give 3 pixels.
  int pixels = sourceBytes / 3;
  unsigned char* out = destination;
  // Both loops share this count. Seven colour pixels go as one block of four and three singles;
  // gray skips the block loop and is handled wholly by the second.
  int done = 0;
  // Four pixels are three 32-bit words.
  for (; colour && done + 4 <= pixels; done += 4) {
    std::uint32_t words[3];
    std::memcpy(words, source + done * 3, sizeof words);
    unsigned char bytes[12];
    std::memcpy(bytes, words, sizeof bytes);
    if (keepOrder) {
      std::memcpy(out, bytes, 12);
    } else {
      for (int p = 0; p < 4; ++p) {
        out[p * 3] = bytes[p * 3 + 2];
        out[p * 3 + 1] = bytes[p * 3 + 1];
        out[p * 3 + 2] = bytes[p * 3];
      }
    }
    out += 12;
  }
  for (; done < pixels; ++done) {
    unsigned char const* pixel = source + done * 3;
    if (!colour) {
      *out++ = pixel[0];
    } else if (keepOrder) {
      out += PutPixel(out, pixel[0], pixel[1], pixel[2], true);
    } else {
      out += PutPixel(out, pixel[2], pixel[1], pixel[0], true);
    }
  }
  return static_cast<int>(out - destination);
}

int ExpandRgb555(unsigned char const* source, int pixelCount, unsigned char* destination, bool colour) {
  if (!source || pixelCount <= 0 || !destination) return 0;
  unsigned char* out = destination;
  for (int i = 0; i < pixelCount; ++i) {
    // The low byte comes first, and masking each channel with 31 ignores bit 15.
    unsigned word = source[i * 2] | (source[i * 2 + 1] << 8);
    out += PutPixel(out, Expand5((word >> 10) & 31), Expand5((word >> 5) & 31), Expand5(word & 31), colour);
  }
  return static_cast<int>(out - destination);
}

int LookupPaletteColor(unsigned char const* palette, unsigned index, unsigned char* destination, bool colour) {
  if (!destination) return 0;
  if (!palette) {
    // Without a palette the index itself serves as the gray level.
    auto gray = static_cast<unsigned char>(index);
    return PutPixel(destination, gray, gray, gray, colour);
  }
  // The index is checked against the count the header declares, so the caller's block must really
  // hold that many 4-byte entries.
  unsigned entries = palette[2] | (palette[3] << 8);
  if (index >= entries) return PutPixel(destination, 0, 0, 0, colour);
  unsigned char const* entry = palette + 4 + index * 4;
  return PutPixel(destination, entry[0], entry[1], entry[2], colour);
}

int ExpandPalette8(unsigned char const* palette, unsigned char const* source, int byteCount,
                   unsigned char* destination, bool colour) {
  if (!source || byteCount <= 0 || !destination) return 0;
  unsigned char* out = destination;
  int i = 0;
  for (; i + 4 <= byteCount; i += 4) {
    out += LookupPaletteColor(palette, source[i], out, colour);
    out += LookupPaletteColor(palette, source[i + 1], out, colour);
    out += LookupPaletteColor(palette, source[i + 2], out, colour);
    out += LookupPaletteColor(palette, source[i + 3], out, colour);
  }
  // The tail of a count that is not a multiple of four, each byte with its own index.
  for (; i < byteCount; ++i) out += LookupPaletteColor(palette, source[i], out, colour);
  return static_cast<int>(out - destination);
}

int ExpandPaletteBits(unsigned char const* palette, unsigned char const* source, int pixelCount,
                      unsigned char* destination, int bitsPerPixel, bool colour) {
  if (!source || pixelCount <= 0 || !destination) return 0;
  if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4) return 0;
  // Mask and shift walk down each byte together. At 2 bits the masks are 0xC0, 0x30, 0x0C and
  // 0x03, so the byte 0x1B yields indexes 0, 1, 2, 3.
  unsigned const first = bitsPerPixel == 1 ? 0x80 : bitsPerPixel == 2 ? 0xC0 : 0xF0;
  unsigned char* out = destination;
  unsigned char const* in = source;
  unsigned mask = first;
  unsigned shift = static_cast<unsigned>(8 - bitsPerPixel);
  for (int i = 0; i < pixelCount; ++i) {
    out += LookupPaletteColor(palette, (*in & mask) >> shift, out, colour);
    // A shift of 0 means the lowest pixel of this byte was just read, so the next one starts at
    // the top of the following byte.
    if (shift == 0) {
      ++in;
      mask = first;
      shift = static_cast<unsigned>(8 - bitsPerPixel);
    } else {
      mask >>= bitsPerPixel;
      shift -= static_cast<unsigned>(bitsPerPixel);
    }
  }
  return static_cast<int>(out - destination);
}

// Bytes that do not repeat enough are left pending from `literal` on and written just before the
// next repeat or at the end. For example AA AA AA 01 02 becomes FE AA 01 01 02: a repeat of three,
// then a literal piece of two.
int PackBitsCompress(unsigned char* destination, int capacity, unsigned char const* source, int length) {
  if (!source || length <= 0) return 0;
  if (!destination || capacity < 0) return -length;
  int out = 0;
  int literal = 0;  // start of the literal bytes not yet written
  // Writes source[literal, end) as literal pieces; false when they do not fit.
  auto flushLiteral = [&](int end) {
    while (literal < end) {
      int piece = end - literal < kMaxPiece ? end - literal : kMaxPiece;
      if (capacity - out < piece + 1) return false;
      destination[out++] = static_cast<unsigned char>(piece - 1);
      std::memcpy(destination + out, source + literal, static_cast<size_t>(piece));
      out += piece;
      literal += piece;
    }
    return true;
  };
  int i = 0;
  while (i < length) {
    int run = 1;
    while (i + run < length && source[i + run] == source[i]) ++run;
    // A repeat costs two bytes, so runs of one or two gain nothing and stay in the pending
    // literals; `literal` is deliberately not moved.
    if (run < 3) {
      i += run;
      continue;
    }
    // The pending bytes precede this run in the source, so they must be written first.
    if (!flushLiteral(i)) return -length;
    int left = run;
    // A run of 130 gives one piece of 128 and leaves 2 bytes, too few for another repeat.
    while (left >= 3) {
      int piece = left < kMaxPiece ? left : kMaxPiece;
      if (capacity - out < 2) return -length;
      // Pieces of 3 to 128 give header bytes 0xFE down to 0x81, so 0x80, which PackBits decoders
      // skip as a no-op, is not produced.
      destination[out++] = static_cast<unsigned char>(1 - piece);
      destination[out++] = source[i];
      left -= piece;
    }
    // One or two bytes left of a long run join the literal stream.
    literal = i + run - left;
    i += run;
  }
  if (!flushLiteral(length)) return -length;
  return out;
}

// Each command holds a run of changed bytes and its distance from the end of the previous run.
// Identical rows produce no command and return 0, the same answer as for a null or empty row.
int DeltaRowCompress(unsigned char* destination, int capacity, unsigned char const* seed,
                     unsigned char const* current, int length) {
  if (!seed || !current || length <= 0) return 0;
  if (!destination || capacity < 0) return -length;
  int out = 0;
  int position = 0;
  int lastEnd = 0;
  while (position < length) {
    // Unchanged bytes, two at a time while both rows stand on an even address.
    while (position + 2 <= length && ((reinterpret_cast<std::uintptr_t>(seed + position) |
                                       reinterpret_cast<std::uintptr_t>(current + position)) & 1) == 0 &&
           std::memcmp(seed + position, current + position, 2) == 0)
      position += 2;
    while (position < length && seed[position] == current[position]) ++position;
    // Unchanged bytes at the end of the row need no command.
    if (position >= length) break;
    int start = position;
    while (position < length && position - start < kMaxDeltaRun && seed[position] != current[position]) ++position;
    // A longer change is split: 20 changed bytes become runs of 8, 8 and 4, the later two with
    // offset 0.
    int run = position - start;
    int offset = start - lastEnd;
    if (capacity - out < 1) return -length;
    int inCommand = offset < kDeltaOffsetInCommand ? offset : kDeltaOffsetInCommand;
    destination[out++] = static_cast<unsigned char>(((run - 1) << 5) | inCommand);
    // An offset of 35 is sent as 31 in the command and then a byte of 4. An offset of exactly 31
    // still needs a following 0, and a rest of 255 is sent as 255 and 0, because a byte below 255
    // ends the offset.
    if (offset >= kDeltaOffsetInCommand) {
      int rest = offset - kDeltaOffsetInCommand;
      for (;;) {
        if (capacity - out < 1) return -length;
        if (rest >= 255) {
          destination[out++] = 255;
          rest -= 255;
          continue;
        }
        destination[out++] = static_cast<unsigned char>(rest);
        break;
      }
    }
    if (capacity - out < run) return -length;
    std::memcpy(destination + out, current + start, static_cast<size_t>(run));
    out += run;
    lastEnd = position;
  }
  return out;
}

void DitherToMonochrome(unsigned char* destination, unsigned char const* sourceRows,
                        unsigned char const* colourTable, int colourCount, int bitsPerPixel, int width, int height,
                        unsigned char const* matrix) {
  DitherToMonochrome(destination, sourceRows, colourTable, colourCount, bitsPerPixel, width, height, matrix, 256, 16,
                     16);
}

// Bits are only ever cleared here, so the result depends on the caller having filled the
// destination with ones. Rows are processed in stored order, without any bottom-up flip.
void DitherToMonochrome(unsigned char* destination, unsigned char const* sourceRows,
                        unsigned char const* colourTable, int colourCount, int bitsPerPixel, int width, int height,
                        unsigned char const* matrix, std::size_t matrixBytes, int sizeX, int sizeY) {
  if (!destination || !sourceRows || !matrix || width <= 0 || height <= 0 || sizeX <= 0 || sizeY <= 0) return;
  // A matrix shorter than its sizes would be read past its end.
  if (matrixBytes / static_cast<std::size_t>(sizeX) < static_cast<std::size_t>(sizeY)) return;
  // PixelOfRow divides by the depth and treats whatever is above 8 and not 16 as whole bytes, so
  // other depths must be refused first.
  switch (bitsPerPixel) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return;
  }
  // The source rows must lie exactly this far apart: 5 pixels of 24 bits take 15 bytes, rounded up
  // to 16.
  std::size_t stride = ((static_cast<std::size_t>(bitsPerPixel) * static_cast<std::size_t>(width) + 7) / 8 + 3) & ~std::size_t{3};
  std::size_t outStride = (static_cast<std::size_t>(width) + 7) / 8;
  for (int y = 0; y < height; ++y) {
    unsigned char const* row = sourceRows + stride * static_cast<std::size_t>(y);
    unsigned char* outRow = destination + outStride * static_cast<std::size_t>(y);
    unsigned char const* matrixRow = matrix + static_cast<std::size_t>(y % sizeY) * static_cast<std::size_t>(sizeX);
    for (int x = 0; x < width; ++x) {
      unsigned red, green, blue;
      PixelOfRow(row, x, bitsPerPixel, colourTable, colourCount, red, green, blue);
      unsigned const gray = GrayLevel(red, green, blue);
      // The comparison is strict: gray 128 clears its bit over a cell of 127 but not over 128, and
      // gray 0 is never above a cell. Pixel x = 10 is bit 0x20 of output byte 1.
      if (gray == kPaperWhite || matrixRow[x % sizeX] < gray)
        outRow[x / 8] &= static_cast<unsigned char>(~(0x80u >> (x % 8)));
    }
  }
}
