// Raster row converters and compressors of bitmap watermarks: DIB pixels to gray or RGB bytes,
// PackBits and delta-row compression, and ordered dithering to one bit a pixel.
#pragma once

#include <cstddef>

/// Converters write three bytes a pixel (red, green, blue) when `colour` is set, else one
/// byte; each answers the number of bytes it wrote, 0 for a null or empty source.

/// 24-bit pixels (blue, green, red). Colour: source order when `keepOrder`, else red, green,
/// blue. Gray: the first byte of each pixel. A partial last pixel is left out.
int ConvertPixels24(unsigned char const* source, int sourceBytes, unsigned char* destination, bool colour,
                    bool keepOrder);

/// 16-bit pixels of five bits a channel (little-endian words, red in bits 10-14); each channel
/// v becomes v * 8.2258 + 0.4999, truncated. Gray writes red alone.
int ExpandRgb555(unsigned char const* source, int pixelCount, unsigned char* destination, bool colour);

/// One colour of a logical palette block (4-byte header: version, entry count; then red, green,
/// blue, flags a entry); without a palette the gray index, index, index. An index beyond the
/// palette's entries is black.
int LookupPaletteColor(unsigned char const* palette, unsigned index, unsigned char* destination, bool colour);

/// Every byte of the source is a palette index.
int ExpandPalette8(unsigned char const* palette, unsigned char const* source, int byteCount,
                   unsigned char* destination, bool colour);

/// Indexes of 1, 2 or 4 bits, the most significant bits of each byte first.
int ExpandPaletteBits(unsigned char const* palette, unsigned char const* source, int pixelCount,
                      unsigned char* destination, int bitsPerPixel, bool colour);

/// PackBits (TIFF, PCL mode 2): the compressed length, or -length when it would not fit.
int PackBitsCompress(unsigned char* destination, int capacity, unsigned char const* source, int length);

/// Delta row against the seed row (PCL mode 3): the compressed length, or -length when it would
/// not fit.
int DeltaRowCompress(unsigned char* destination, int capacity, unsigned char const* seed,
                     unsigned char const* current, int length);

/// Ordered dither of DIB rows (stride rounded up to 4 bytes) into rows of (width + 7) / 8 bytes
/// that the caller set to all ones: a pixel whose gray (0.3 R + 0.59 G + 0.11 B, rounded) lies
/// above its entry of the 16 x 16 `matrix` is cleared, and white (255) always, so that white
/// paper gets no dot and black every dot with any matrix. `colourTable` holds `colourCount` entries of blue, green, red, reserved
/// for 1 to 8 bits a pixel; an index beyond it is black. Bits per pixel 1, 2, 4, 8, 16, 24, 32.
void DitherToMonochrome(unsigned char* destination, unsigned char const* sourceRows,
                        unsigned char const* colourTable, int colourCount, int bitsPerPixel, int width, int height,
                        unsigned char const* matrix);

/// The same over a threshold matrix of `sizeX` columns and `sizeY` rows held in `matrixBytes`
/// bytes: pixel (x, y) meets cell (y mod sizeY, x mod sizeX). Nothing is cleared when the sizes
/// are not positive or the matrix is shorter than sizeX x sizeY.
void DitherToMonochrome(unsigned char* destination, unsigned char const* sourceRows,
                        unsigned char const* colourTable, int colourCount, int bitsPerPixel, int width, int height,
                        unsigned char const* matrix, std::size_t matrixBytes, int sizeX, int sizeY);
