// Picture files decoded for OleLoadPicture: BMP by a reader of our own (1, 4, 8, 16, 24 and 32
// bits, uncompressed), JPEG by libjpeg, PNG by libpng, the first image of a GIF by giflib. Every
// decoder refuses a picture past the caller's size bound, a truncated file and a palette that
// does not fit, before it allocates the pixels.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <gif_lib.h>
// The layer's INT32 is the one; libjpeg leaves its own out when told an X header gave it.
#define XMD_H
#include <jpeglib.h>
#include <png.h>

#include "ui/GdiEntries.h"

namespace tlm::platform::ui {
namespace {

// Sides longer than this are refused whatever the bound (the formats allow 65535 or 2^31).
constexpr std::uint64_t kMaxSide = 1u << 20;
// The fixed part before the info header. Its field at byte 10 holds the file offset of the pixel
// rows.
constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpInfoHeader = 40;

// Built byte by byte, so the source needs no alignment and the host's byte order does not matter:
// 36 00 00 00 gives 0x36, that is 54.
std::uint32_t Le32(unsigned char const* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
std::uint16_t Le16(unsigned char const* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// Whether a picture of these sides fits the bound; sizes the pixels when it does.
bool Allocate(std::uint64_t width, std::uint64_t height, std::size_t maxPixelBytes, DecodedPicture* out) {
  // These limits come before the product below: with both sides at most 2^20, width * height * 4
  // is at most 2^42 and cannot wrap in 64 bits.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
  if (width * height * 4 > maxPixelBytes) return false;
  // A failed allocation becomes a plain false, because an exception leaving the JPEG or PNG frame
  // would skip the calls that destroy the library's structures.
  try {
    out->bgrx.assign(static_cast<std::size_t>(width * height * 4), 0);
  } catch (std::bad_alloc const&) {
    return false;
  }
  // The sides are set only once the buffer has its full length, so they describe pixels that
  // exist.
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  return true;
}

// Writes one pixel in DIB order: blue, green, red, then a zero byte. `pixel` counts row by row
// from the top left and is not checked here, so callers must keep it below width * height.
void Put(DecodedPicture* out, std::size_t pixel, unsigned red, unsigned green, unsigned blue) {
  unsigned char* at = out->bgrx.data() + pixel * 4;
  at[0] = static_cast<unsigned char>(blue);
  at[1] = static_cast<unsigned char>(green);
  at[2] = static_cast<unsigned char>(red);
  at[3] = 0;
}

// ---- BMP ----------------------------------------------------------------------------------

bool DecodeBmp(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out) {
  // Both fixed headers, 54 bytes, must be present before any field is read; this also keeps the
  // subtraction in the header size test from wrapping.
  if (size < kBmpFileHeader + kBmpInfoHeader) return false;
  std::uint32_t const rowsAt = Le32(bytes + 10);
  std::uint32_t const headerSize = Le32(bytes + kBmpFileHeader);
  // Longer headers are accepted, since their first 40 bytes have the same layout; what follows
  // those 40 is ignored, but the colour table is looked for after the whole header.
  if (headerSize < kBmpInfoHeader || headerSize > size - kBmpFileHeader) return false;
  unsigned char const* header = bytes + kBmpFileHeader;
  auto const width = static_cast<std::int32_t>(Le32(header + 4));
  auto const rawHeight = static_cast<std::int32_t>(Le32(header + 8));
  unsigned const bits = Le16(header + 14);
  std::uint32_t const compression = Le32(header + 16);
  std::uint32_t const used = Le32(header + 32);
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // A negative height marks rows stored top to bottom; a positive one marks them bottom to top.
  bool const topDown = rawHeight < 0;
  std::uint64_t const height = static_cast<std::uint64_t>(topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight);
  // The colour table follows the header and ends before the rows.
  std::uint64_t const colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
  // The file may name fewer colours than its depth allows, and zero means the full 1 << bits. A
  // count past 256 is refused.
  if (colours > 256) return false;
  std::uint64_t const tableAt = kBmpFileHeader + headerSize;
  // The second half of this test keeps size - rowsAt from wrapping in the check for truncated
  // rows.
  if (tableAt + colours * 4 > rowsAt || rowsAt > size) return false;
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
  // 12 bytes.
  std::uint64_t const stride = (static_cast<std::uint64_t>(bits) * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  // Checked before the product below so that stride * height stays well within 64 bits.
  if (static_cast<std::uint64_t>(width) > kMaxSide || height > kMaxSide) return false;
  if (stride * height > size - rowsAt) return false;  // truncated rows
  if (!Allocate(static_cast<std::uint64_t>(width), height, maxPixelBytes, out)) return false;
  unsigned char const* table = bytes + tableAt;
  for (std::uint64_t y = 0; y < height; ++y) {
    // The output is top-down whatever the file has: in a bottom-up file of 3 rows, output row 0 is
    // read from stored row 2.
    unsigned char const* row = bytes + rowsAt + stride * (topDown ? y : height - 1 - y);
    std::size_t const first = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::int32_t x = 0; x < width; ++x) {
      unsigned r, g, b;
      if (bits <= 8) {
        unsigned const perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives shift 4 and x = 3
        // gives shift 0, both in byte 1 of the row.
        unsigned const shift = 8 - bits * (static_cast<unsigned>(x) % perByte + 1);
        unsigned const index = (row[static_cast<unsigned>(x) / perByte] >> shift) & ((1u << bits) - 1);
        if (index >= colours) return false;  // a pixel the palette does not hold
        b = table[index * 4], g = table[index * 4 + 1], r = table[index * 4 + 2];
      } else if (bits == 16) {
        unsigned const v = Le16(row + 2 * x);
        // Five bits a channel with the top bit ignored, scaled so that 31 becomes 255; 16 becomes
        // 16 * 255 / 31 = 131.
        r = ((v >> 10) & 31) * 255 / 31, g = ((v >> 5) & 31) * 255 / 31, b = (v & 31) * 255 / 31;
      } else {
        // At 32 bits the fourth byte is skipped; it is not taken as alpha.
        unsigned char const* p = row + static_cast<std::size_t>(x) * (bits / 8);
        b = p[0], g = p[1], r = p[2];
      }
      Put(out, first + static_cast<std::size_t>(x), r, g, b);
    }
  }
  auto const xppm = static_cast<std::int32_t>(Le32(header + 24)), yppm = static_cast<std::int32_t>(Le32(header + 28));
  // Zero stands for no usable resolution; Himetric in Picture.cpp replaces any value not above
  // zero by the screen's.
  out->xPelsPerMeter = xppm > 0 ? xppm : 0;
  out->yPelsPerMeter = yppm > 0 ? yppm : 0;
  return true;
}

// ---- JPEG ---------------------------------------------------------------------------------

struct JpegError {
  // Must stay the first member: libjpeg hands back only a pointer to the manager, which the
  // callbacks cast to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool warned;
};

// libjpeg requires that error_exit does not return. The jump lands at the setjmp in
// DecodeJpegFrame, so that frame must still be active.
[[noreturn]] void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// A warning (a premature end, corrupt data) makes the picture one the file does not hold whole.
void JpegEmit(j_common_ptr info, int level) {
  // libjpeg passes -1 for a warning and zero or more for trace messages, which are dropped.
  if (level < 0) reinterpret_cast<JpegError*>(info->err)->warned = true;
}
void JpegQuiet(j_common_ptr) {}

// The decoding proper; nothing with a destructor lives in this frame, which a libjpeg error
// leaves by longjmp.
bool DecodeJpegFrame(jpeg_decompress_struct* info, JpegError* error, unsigned char const* bytes, std::size_t size,
                     std::size_t maxPixelBytes, DecodedPicture* out) {
  // A libjpeg error raised below resumes here with a nonzero value; the caller then destroys the
  // decompressor.
  if (setjmp(error->jump)) return false;
  // The source reads straight from `bytes`, which must outlive the decoding. At a premature end it
  // supplies an end marker and warns, which is how a truncated file sets `warned`.
  jpeg_mem_src(info, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  bool cmyk = false;
  // libjpeg does not convert CMYK to RGB, so both four-ink forms are taken as CMYK and converted
  // below. Grey stays at one component, and the rest is asked for as RGB.
  switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE: info->out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: info->out_color_space = JCS_CMYK; cmyk = true; break;
    default: info->out_color_space = JCS_RGB; break;
  }
  // No scaling is requested, so the output has the image's own sides and the pixel index below
  // stays within this buffer.
  if (!Allocate(info->image_width, info->image_height, maxPixelBytes, out)) return false;
  jpeg_start_decompress(info);
  int const components = info->output_components;
  // The line buffer belongs to libjpeg's image pool, so it is released with the decompressor even
  // after a longjmp.
  JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                               info->output_width * static_cast<JDIMENSION>(components), 1);
  while (info->output_scanline < info->output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    std::size_t const y = info->output_scanline;
    if (jpeg_read_scanlines(info, line, 1) != 1) return false;
    for (JDIMENSION x = 0; x < info->output_width; ++x) {
      JSAMPLE const* p = line[0] + x * static_cast<JDIMENSION>(components);
      std::size_t const pixel = y * info->output_width + x;
      if (components == 1) {
        Put(out, pixel, p[0], p[0], p[0]);
      } else if (cmyk) {
        // Adobe writes CMYK inverted: the stored values are the ink's complements.
        unsigned const k = p[3];
        // Each stored complement is scaled by black's: 200 with k = 128 gives 200 * 128 / 255 =
        // 100. The plain form reaches the same 100 from ink 55 and black 127.
        if (info->saw_Adobe_marker) Put(out, pixel, p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
        else Put(out, pixel, (255 - p[0]) * (255 - k) / 255, (255 - p[1]) * (255 - k) / 255, (255 - p[2]) * (255 - k) / 255);
      } else {
        Put(out, pixel, p[0], p[1], p[2]);
      }
    }
  }
  jpeg_finish_decompress(info);
  if (info->density_unit == 1) {  // dots per inch
    // An inch is 0.0254 m, so 300 dots per inch become 300 * 10000 / 254 = 11811 a metre. With any
    // other density unit than these two the file gives only an aspect ratio, and the resolution is
    // left as it was.
    out->xPelsPerMeter = static_cast<LONG>(info->X_density * 10000L / 254);
    out->yPelsPerMeter = static_cast<LONG>(info->Y_density * 10000L / 254);
  } else if (info->density_unit == 2) {  // dots per centimetre
    out->xPelsPerMeter = static_cast<LONG>(info->X_density) * 100;
    out->yPelsPerMeter = static_cast<LONG>(info->Y_density) * 100;
  }
  // Tested last, since finishing the decompression can still warn.
  return !error->warned;
}

bool DecodeJpeg(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out) {
  jpeg_decompress_struct info{};
  JpegError error{};
  // jpeg_std_error fills in the default handlers, so the replacements must be set after it.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegEmit;
  error.manager.output_message = JpegQuiet;
  jpeg_create_decompress(&info);
  bool const decoded = DecodeJpegFrame(&info, &error, bytes, size, maxPixelBytes, out);
  // Reached after success and after failure alike, as the longjmp ends inside DecodeJpegFrame.
  jpeg_destroy_decompress(&info);
  return decoded;
}

// ---- PNG ----------------------------------------------------------------------------------

struct PngSource {
  unsigned char const* bytes;
  // `at` never passes `size`, which keeps size - at in PngRead from wrapping.
  std::size_t size, at;
};

void PngRead(png_structp png, png_bytep to, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // libpng needs exactly `count` bytes; png_error does not return, so no partial copy is made.
  if (count > source->size - source->at) png_error(png, "truncated");
  std::memcpy(to, source->bytes + source->at, count);
  source->at += count;
}
[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}

// The decoding proper, left by longjmp on any libpng error; `rows` lives in the caller.
bool DecodePngFrame(png_structp png, png_infop info, PngSource* source, std::size_t maxPixelBytes,
                    std::vector<png_bytep>* rows, DecodedPicture* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, source, PngRead);
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxSide), static_cast<png_uint_32>(kMaxSide));
  png_read_info(png, info);
  png_uint_32 const width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // The transformations bring every PNG kind to 8-bit blue, green, red and alpha: palettes and
  // small greys are expanded, transparency entries become alpha, and 16-bit samples are cut to 8.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no alpha in the file: opaque
  png_set_interlace_handling(png);
  // Must follow the transformations and precede the row size query, which otherwise would describe
  // the file's own format.
  png_read_update_info(png, info);
  // Rows are written straight into the pixel buffer, so a row of any other length than four bytes
  // a pixel would not fit its place.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) return false;
  if (!Allocate(width, height, maxPixelBytes, out)) return false;
  try {
    rows->resize(height);
  } catch (std::bad_alloc const&) {
    return false;
  }
  // These pointers go into `bgrx`, which must not be resized until the image has been read.
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = out->bgrx.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows->data());
  // Reads on to the end chunk, so a file cut off after its pixels fails too.
  png_read_end(png, nullptr);
  // Transparent parts are the paper's white.
  for (std::size_t i = 0; i < out->bgrx.size(); i += 4) {
    unsigned const alpha = out->bgrx[i + 3];
    // A plain blend over 255: a channel of 200 at alpha 51 gives (10200 + 52020) / 255 = 244. The
    // alpha byte is cleared only after its three channels are done.
    for (int c = 0; c < 3; ++c)
      out->bgrx[i + c] = static_cast<unsigned char>((out->bgrx[i + c] * alpha + 255 * (255 - alpha)) / 255);
    out->bgrx[i + 3] = 0;
  }
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // Only a resolution in metres counts, and only one that fits a positive LONG.
  if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x <= 0x7FFFFFFF && y <= 0x7FFFFFFF) {
    out->xPelsPerMeter = static_cast<LONG>(x);
    out->yPelsPerMeter = static_cast<LONG>(y);
  }
  return true;
}

bool DecodePng(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngSource source{bytes, size, 0};
  std::vector<png_bytep> rows;
  bool const decoded = DecodePngFrame(png, info, &source, maxPixelBytes, &rows, out);
  png_destroy_read_struct(&png, &info, nullptr);
  return decoded;
}

// ---- GIF ----------------------------------------------------------------------------------

struct GifSource {
  unsigned char const* bytes;
  std::size_t size, at;
};

int GifRead(GifFileType* gif, GifByteType* to, int count) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  // Near the end fewer bytes than asked are returned, and giflib takes the short count as a read
  // error.
  if (count < 0) return 0;
  std::size_t const n = std::min<std::size_t>(static_cast<std::size_t>(count), source->size - source->at);
  std::memcpy(to, source->bytes + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

// Closes the file on every way out of DecodeGif. A destructor can do this here because giflib
// reports errors by return value, not by longjmp.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// The first image of the file on its logical screen (white where the image leaves it, and where
// the image is transparent).
bool DecodeGif(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out) {
  // Declared before the closer so that it outlives the GIF handle that points to it.
  GifSource source{bytes, size, 0};
  int error = 0;
  GifCloser file{DGifOpen(&source, GifRead, &error)};
  GifFileType* gif = file.gif;
  if (!gif) return false;
  // Pixel indexes are never negative, so -1 matches none until a graphics extension names a
  // transparent one.
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;  // no image at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return false;
      // Byte 0 is the block's length, bit 0 of byte 1 says whether a transparent index is given,
      // and byte 4 is that index.
      if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4 && (extension[1] & 1))
        transparent = extension[4];
      // The remaining sub-blocks must be read through before the next record can be.
      while (extension)
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return false;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    GifImageDesc const& image = gif->Image;
    // The image's own colour map takes precedence over the file's shared one.
    ColorMapObject const* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || image.Width <= 0 || image.Height <= 0) return false;
    // A screen side of zero is replaced by the smallest that holds the image at its offset.
    int const screenWidth = gif->SWidth > 0 ? gif->SWidth : image.Left + image.Width;
    int const screenHeight = gif->SHeight > 0 ? gif->SHeight : image.Top + image.Height;
    if (!Allocate(static_cast<std::uint64_t>(screenWidth), static_cast<std::uint64_t>(screenHeight), maxPixelBytes, out))
      return false;
    std::fill(out->bgrx.begin(), out->bgrx.end(), 0xFF);
    for (std::size_t i = 3; i < out->bgrx.size(); i += 4) out->bgrx[i] = 0;
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    // Interlaced images come in four passes of rows.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    int const passes = image.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      // Rows arrive in pass order: for a height of 10 they are 0, 8, then 4, then 2, 6, then 1, 3,
      // 5, 7, 9.
      int const start = image.Interlace ? kStart[pass] : 0, step = image.Interlace ? kStep[pass] : 1;
      for (int row = start; row < image.Height; row += step) {
        // Lines are decompressed in sequence, so even one that falls below the screen has to be
        // read.
        if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) return false;
        int const y = image.Top + row;
        for (int column = 0; column < image.Width; ++column) {
          int const index = line[static_cast<std::size_t>(column)];
          if (index >= map->ColorCount) return false;  // a pixel the colour map does not hold
          int const x = image.Left + column;
          // Skipped pixels keep the white fill. Testing x as well as y matters, since an x past
          // the right edge would land in the next row.
          if (index == transparent || x >= screenWidth || y >= screenHeight) continue;
          GifColorType const& colour = map->Colors[index];
          Put(out, static_cast<std::size_t>(y) * static_cast<std::size_t>(screenWidth) + static_cast<std::size_t>(x),
              colour.Red, colour.Green, colour.Blue);
        }
      }
    }
    return true;
  }
}

// The decoder of the file's format, told by its first bytes.
bool Decode(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out) {
  // Each length test comes before the bytes it guards are looked at.
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, size, maxPixelBytes, out);
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes, size, maxPixelBytes, out);
  if (size >= 8 && png_sig_cmp(bytes, 0, 8) == 0) return DecodePng(bytes, size, maxPixelBytes, out);
  if (size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0))
    return DecodeGif(bytes, size, maxPixelBytes, out);
  return false;
}

}  // namespace

// On false `out` is back to its default state, so no partly decoded pixels or sides remain; a null
// `out` is refused untouched.
bool DecodePicture(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out) {
  if (!bytes || !out) return false;
  *out = DecodedPicture{};
  bool decoded = false;
  try {
    // Exceptions can still arise here, for instance from the GIF line buffer, whose allocation is
    // not caught locally.
    decoded = Decode(bytes, size, maxPixelBytes, out);
  } catch (...) {
    decoded = false;  // nothing crosses into the layer
  }
  if (!decoded) *out = DecodedPicture{};
  return decoded;
}

}  // namespace tlm::platform::ui
