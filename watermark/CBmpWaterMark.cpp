// CBmpWaterMark: the bitmap keys of a section, the bounded BMP reader, lightening, placement on
// the page, cutting to it and the hand-over to the PostScript, PCL XL and PCL 5 bitmap writers.
#include "CBmpWaterMark.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "DrawPSBitmap.h"
#include "PackedDib.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "tlmwin/gdi.h"

namespace {

// Turns a picture into a lightened packed DIB, works out its rectangle on the page in device
// pixels and passes it to a PostScript, PCL XL or PCL 5 writer, or stretches it onto a context for
// a preview. Draw and DrawDib obtain a block that may be changed and meet in DrawInPlace.
// Lightening there changes the block itself, so a block must go through it once. CGDIGeneric keeps
// the palette from that step for the later ones. The output handle is taken over on entry and is
// either released to a writer or closed on return.
constexpr DWORD kPostScript = 0x4;
constexpr DWORD kLanFax = 0x4000;
constexpr DWORD kPclXl = 0x40;
constexpr std::size_t kFileHeader = 14;
constexpr std::uint64_t kColourWatermarks = 0x800;

// A missing or invalid printer handle, or an exception from the driver query, counts as no colour,
// so the constructor that calls this never fails because of the printer.
bool DriverAllowsColour(HANDLE printer) {
  if (!printer || printer == INVALID_HANDLE_VALUE || !Printer::IsValidHandle(printer)) return false;
  try {
    PrintDriver driver;
    // The query covers 0x1800, but the answer rests on the 0x800 bit alone.
    return (driver.GetDriverCapability(printer, 0x1800) & kColourWatermarks) != 0;
  } catch (...) {
    return false;
  }
}

// Moves a channel towards `max` by the part that density leaves over: 100 keeps the value, 0 gives
// `max`. With c = 100, max = 255 and density 60 the result is 100 + 155 * 40 / 100 = 162. Density
// must already lie in 0..100, or the result can leave the channel's range.
int Lighten(int c, int max, int density) { return c + (max - c) * (100 - density) / 100; }

// A new movable global block holding a copy of `handle`'s bytes; null when it cannot be made.
HGLOBAL GlobalCopy(HGLOBAL handle) {
  auto const* from = handle ? static_cast<unsigned char const*>(GlobalLock(handle)) : nullptr;
  if (!from) return nullptr;
  SIZE_T const size = GlobalSize(handle);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  void* to = copy ? GlobalLock(copy) : nullptr;
  if (to) std::memcpy(to, from, size);
  // The source is unlocked before the result is tested, so its lock count is restored on the
  // failure path too.
  GlobalUnlock(handle);
  if (!to) {
    if (copy) GlobalFree(copy);
    return nullptr;
  }
  GlobalUnlock(copy);
  return copy;
}

// A global block locked for a scope: its bytes and size.
class LockedBlock {
 public:
  // The size is asked for only when the lock succeeded, which relies on m_bytes being declared
  // before m_size: members are initialized in declaration order. A null handle or a failed lock
  // gives null data and size 0.
  explicit LockedBlock(HGLOBAL handle)
      : m_handle(handle), m_bytes(handle ? static_cast<unsigned char*>(GlobalLock(handle)) : nullptr),
        m_size(m_bytes ? GlobalSize(handle) : 0) {}
  ~LockedBlock() {
    if (m_bytes) GlobalUnlock(m_handle);
  }
  // A copy would unlock the same handle a second time.
  LockedBlock(LockedBlock const&) = delete;
  LockedBlock& operator=(LockedBlock const&) = delete;
  unsigned char* data() const { return m_bytes; }
  std::size_t size() const { return m_size; }

 private:
  HGLOBAL m_handle;
  unsigned char* m_bytes;
  std::size_t m_size;
};

// A global block that frees itself.
class OwnedGlobal {
 public:
  // Takes ownership of the handle; null is allowed and frees nothing. Declare it before any
  // LockedBlock on the same handle, so that the unlock runs before the free.
  explicit OwnedGlobal(HGLOBAL handle) : m_handle(handle) {}
  ~OwnedGlobal() {
    if (m_handle) GlobalFree(m_handle);
  }
  OwnedGlobal(OwnedGlobal const&) = delete;
  OwnedGlobal& operator=(OwnedGlobal const&) = delete;
  HGLOBAL Get() const { return m_handle; }

 private:
  HGLOBAL m_handle;
};

// A new bottom-up 24-bit DIB of `width` x `height` whose pixel (x, y from the top) is the source's
// pixel (sx(x), sy(y)) converted through `palette` (the DIB's own table when null).
template <typename MapX, typename MapY>
HGLOBAL Make24(PackedDib const& source, unsigned char const* palette, int width, int height, MapX sx, MapY sy) {
  // Rows are padded to a multiple of 4 bytes, as a DIB requires: a width of 5 gives 15 bytes of
  // pixels and a stride of 16. The zeroed allocation leaves the padding at 0.
  std::size_t const stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  if (width <= 0 || height <= 0 || stride * height > kMaxDibPixelBytes) return nullptr;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * height);
  if (!handle) return nullptr;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(handle));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(stride * height);
  std::memcpy(bytes, &header, sizeof header);
  std::vector<unsigned char> rgb(source.RowBytes(true));
  // No source row is -1, so the first row is always converted. After that, neighbouring output
  // rows that map to the same source row reuse the converted one, which saves work when the
  // picture is enlarged.
  int lastRow = -1;
  for (int y = 0; y < height; ++y) {
    int const from = sy(y);
    if (from != lastRow) source.ConvertRow(from, palette, true, false, rgb.data());
    lastRow = from;
    // The DIB is bottom-up, so the top row, y = 0, is written last in memory, at stride * (height
    // - 1).
    unsigned char* out = bytes + sizeof header + stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      unsigned char const* p = rgb.data() + static_cast<std::size_t>(sx(x)) * 3;
      // ConvertRow delivers red, green, blue here, while a 24-bit DIB stores blue first, so the
      // outer two channels are swapped.
      out[x * 3] = p[2], out[x * 3 + 1] = p[1], out[x * 3 + 2] = p[0];
    }
  }
  GlobalUnlock(handle);
  return handle;
}

// Lightens the pixels of a DIB above 8 bits a pixel in place; without colour the channels are
// first made one gray.
void LightenPixels(unsigned char* block, PackedDib const& dib, int density, bool colour) {
  std::size_t const offset = static_cast<std::size_t>(dib.Bits() - block);
  for (int y = 0; y < dib.Height(); ++y) {
    unsigned char* row = block + offset + dib.Stride() * static_cast<std::size_t>(y);
    for (int x = 0; x < dib.Width(); ++x) {
      if (dib.BitCount() == 16) {
        // A 16-bit pixel is read as three 5-bit channels with blue lowest, and the top bit is
        // dropped. Pure red, 0x7C00, without colour becomes gray 5 * 31 / 16 = 9, and at density
        // 50 it is lightened to 9 + 11 = 20.
        unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
        int b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
        if (!colour) r = g = b = (2 * b + 9 * g + 5 * r) / 16;
        v = static_cast<unsigned>(Lighten(b, 31, density) | (Lighten(g, 31, density) << 5) |
                                  (Lighten(r, 31, density) << 10));
        row[x * 2] = static_cast<unsigned char>(v & 0xFF);
        row[x * 2 + 1] = static_cast<unsigned char>(v >> 8);
      } else {
        unsigned char* p = row + x * (dib.BitCount() / 8);
        // The weights 2, 9 and 5 add up to 16, so white stays 255 and no sum leaves the byte
        // range. The right side is computed before the first store, so p[0] is still the old blue
        // when it is read.
        if (!colour) p[0] = p[1] = p[2] = static_cast<unsigned char>((2 * p[0] + 9 * p[1] + 5 * p[2]) / 16);
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(Lighten(p[c], 255, density));
      }
    }
  }
}

}  // namespace

// Changes the block's colour table and the palette together, so both hold the same lightened
// colours and the pixel indexes stay valid. A second run on the same block would lighten it again:
// at density 60 a channel of 100 becomes 162, then 199.
bool CGDIGeneric::CreateLightenedPalette(unsigned char* block, std::size_t size, int density) {
  // Cleared before the checks, so that after a failure Palette returns null instead of the colours
  // of an earlier picture.
  m_palette.clear();
  PackedDib const dib(block, size);
  if (!dib.Valid() || dib.BitCount() > 8 || !dib.ColourTable()) return false;
  unsigned char* table = block + (dib.ColourTable() - block);
  m_palette.assign(4 + static_cast<std::size_t>(dib.ColourCount()) * 4, 0);
  m_palette[1] = 0x03;
  // The entry count is stored low byte first: 256 colours give the bytes 0 and 1.
  // StretchDibToDevice reads the count back from these two bytes.
  m_palette[2] = static_cast<unsigned char>(dib.ColourCount() & 0xFF);
  m_palette[3] = static_cast<unsigned char>(dib.ColourCount() >> 8);
  for (int i = 0; i < dib.ColourCount(); ++i) {
    unsigned char* entry = table + i * 4;  // blue, green, red, reserved
    for (int c = 0; c < 3; ++c) entry[c] = static_cast<unsigned char>(Lighten(entry[c], 255, density));
    m_palette[4 + i * 4] = entry[2];
    m_palette[4 + i * 4 + 1] = entry[1];
    m_palette[4 + i * 4 + 2] = entry[0];
    m_palette[4 + i * 4 + 3] = 4;
  }
  return true;
}

// Unlike CreateLightenedPalette, this leaves the colour table alone, so the grays reach the output
// only where the palette is used in place of the table.
bool CGDIGeneric::CreateGrayPalette(unsigned char const* block, std::size_t size, int density) {
  m_palette.clear();
  PackedDib const dib(block, size);
  if (!dib.Valid() || dib.BitCount() > 8 || !dib.ColourTable()) return false;
  m_palette.assign(4 + static_cast<std::size_t>(dib.ColourCount()) * 4, 0);
  m_palette[1] = 0x03;
  m_palette[2] = static_cast<unsigned char>(dib.ColourCount() & 0xFF);
  m_palette[3] = static_cast<unsigned char>(dib.ColourCount() >> 8);
  for (int i = 0; i < dib.ColourCount(); ++i) {
    unsigned char const* entry = dib.ColourTable() + i * 4;
    // The gray is formed first and lightened afterwards: pure red gives 5 * 255 / 16 = 79, and at
    // density 50 that becomes 79 + 88 = 167.
    auto const gray = static_cast<unsigned char>(Lighten((2 * entry[0] + 9 * entry[1] + 5 * entry[2]) / 16, 255, density));
    m_palette[4 + i * 4] = m_palette[4 + i * 4 + 1] = m_palette[4 + i * 4 + 2] = gray;
    m_palette[4 + i * 4 + 3] = 4;
  }
  return true;
}

// The driver is asked only when colour is wanted. Initialize runs in this body because only here
// are this class's members constructed and its own overrides reached by virtual calls.
CBmpWaterMark::CBmpWaterMark(int id, CXString const& path, HANDLE printer, bool colourWanted)
    : CWaterMark(1, path, printer) {
  m_colourAllowed = colourWanted && DriverAllowsColour(printer) ? 1 : 0;
  Initialize(id);
}

// The scale is kept as read, even out of range; GetScale limits it whenever it is used.
void CBmpWaterMark::LoadKind() {
  m_imageFile = ReadIniString(u"BmpFile");
  m_scale = ReadIniInt(u"Scale");
}

int CBmpWaterMark::Save() {
  CXString scale;
  // Writes the limited scale, not the raw member, so a loaded value of 5000 is stored back as
  // 1000.
  scale.Format(u"%d", GetScale());
  return SaveSection(false, {{u"Scale", scale}, {u"BmpFile", m_imageFile}});
}

int CBmpWaterMark::Draw(HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength, int resolution,
                        HANDLE output, DWORD languageFlags, HalftoneMatrix const& matrix) {
  // An empty file name and a picture that cannot be loaded end the same way: the output is closed,
  // because the caller has already given it up, and 0 is returned.
  OwnedGlobal dib(m_imageFile.IsEmpty() ? nullptr : LoadImageAsDib(m_imageFile));
  if (!dib.Get()) {
    if (output && output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return 0;
  }
  // The loaded picture is this draw's own: it is lightened where it lies, the one decoded copy.
  return DrawInPlace(dib.Get(), dc, flags, orientation, paperWidth, paperLength, resolution, output, languageFlags,
                     matrix);
}

int CBmpWaterMark::DrawDib(HGLOBAL source, HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength,
                           int resolution, HANDLE output, DWORD languageFlags, HalftoneMatrix const& matrix) {
  // The copy is what gets lightened, so a caller can draw the same source repeatedly without it
  // growing paler.
  OwnedGlobal copy(GlobalCopy(source));
  if (!copy.Get()) {
    if (output && output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return 0;
  }
  return DrawInPlace(copy.Get(), dc, flags, orientation, paperWidth, paperLength, resolution, output, languageFlags,
                     matrix);
}

int CBmpWaterMark::DrawInPlace(HGLOBAL source, HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength,
                               int resolution, HANDLE output, DWORD languageFlags, HalftoneMatrix const& matrix) {
  // The writers take the output over; a draw that stops early closes it here.
  struct Output {
    HANDLE handle;
    ~Output() {
      if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    // Leaves an invalid handle behind, so the destructor does not close what a writer now owns.
    HANDLE Release() { return std::exchange(handle, INVALID_HANDLE_VALUE); }
  } out{output};
  LockedBlock const block(source);
  PackedDib const check(block.data(), block.size());
  int const R = resolution;
  if (!check.Valid() || R <= 0) return 0;
  SIZE physical{};
  if (!GetDibPhysicalSize(block.data(), block.size(), physical)) return 0;

  // Lighten depends on this range: a density of 200 would turn dark channels negative.
  int const density = std::clamp(m_density, 0, 100);
  bool const colour = ColourAllowed();
  // Pictures of up to 8 bits are lightened through their colours, since their pixels are indexes
  // and must not change. A false result above 8 bits means there is no table to work on, and the
  // pixels themselves are lightened next.
  bool const palette = (flags & kLanFax) ? m_gdi.CreateGrayPalette(block.data(), block.size(), density)
                                         : m_gdi.CreateLightenedPalette(block.data(), block.size(), density);
  if (!palette && check.BitCount() > 8) LightenPixels(block.data(), check, density, colour);
  PackedDib const dib(block.data(), block.size());

  // Paper sizes are in tenths of a millimetre, 254 to the inch: 2100 at 600 pixels an inch gives
  // 4960. The 64-bit type keeps the product from overflowing.
  long long X = static_cast<long long>(paperWidth) * R / 254, Y = static_cast<long long>(paperLength) * R / 254;
  bool const imposed = (flags & 0x80) && (flags & 0x100) && !(flags & 0x1) && !(flags & kLanFax);
  if ((flags & 0x80000) && (languageFlags & kPclXl) && imposed) {
    long long const cut = (flags & 0x100000) ? R * 8 / 10 : R / 2;
    // The page is made smaller before the image is placed, so the centring below refers to the
    // reduced page.
    X -= cut, Y -= cut;
  }
  int const scale = GetScale();
  // Division truncates at each step, resolution first and scale second: 1000 tenths at 600 an inch
  // is 2362 pixels, and at scale 50 it is 1181. A tiny picture can reach 0, which the check below
  // stops before IW and IH serve as divisors.
  long long const IW = static_cast<long long>(R) * physical.cx / 254 * scale / 100;
  long long const IH = static_cast<long long>(R) * physical.cy / 254 * scale / 100;
  if (IW <= 0 || IH <= 0 || X <= 0 || Y <= 0) return 0;
  // Offsets are hundredths of an inch, so 50 at 600 pixels an inch moves the image 300 pixels; a
  // positive vertical offset moves it up. The imposed case puts 30 percent of the free space
  // before the image instead of half: with 3779 pixels free, left starts at 1133 rather than 1889.
  auto target = [&](bool centred) {
    long long left, top;
    if (imposed && !centred) {
      left = static_cast<long long>(R) * m_xOffset / 100 + static_cast<long long>((X - IW) * 0.6 * 0.5);
      top = static_cast<long long>((Y - IH) * 0.6 * 0.5) - static_cast<long long>(R) * m_yOffset / 100;
    } else {
      left = static_cast<long long>(R) * m_xOffset / 100 + (X - IW) / 2;
      top = (Y - IH) / 2 - static_cast<long long>(R) * m_yOffset / 100;
    }
    return std::array<long long, 4>{left, top, left + IW, top + IH};
  };
  auto asRect = [](std::array<long long, 4> const& t) {
    return RECT{static_cast<LONG>(t[0]), static_cast<LONG>(t[1]), static_cast<LONG>(t[2]), static_cast<LONG>(t[3])};
  };
  unsigned char const* logical = m_gdi.Palette();

  // The PostScript flag wins when both are set. This path hands over the full target rectangle and
  // the whole picture, without cutting them to the page.
  if (!(flags & kPostScript) && (languageFlags & kPclXl)) {
    auto const t = target(true);
    if (IW > 65535 || IH > 65535) return 0;
    // The writer reads the lightened block itself.
    DrawPCLBitmap writer(dc, logical, colour);
    return writer.DrawPclXlImage(source, asRect(t), static_cast<int>(IW), static_cast<int>(IH), flags, out.Release())
               ? 1 : 0;
  }

  // PostScript and PCL 5: the target cut to the page, and the matching part of the image.
  auto const t = target(!(flags & kPostScript));
  long long const left = std::max<long long>(t[0], 0), top = std::max<long long>(t[1], 0);
  long long const right = std::min(t[2], X), bottom = std::min(t[3], Y);
  // Counts as drawn; the output is closed by its holder without a writer having touched it.
  if (right <= left || bottom <= top) return 1;  // nothing of the image is on the page
  int const w = dib.Width(), h = dib.Height();
  // Device pixels cut off each side, as image pixels (never below 0 nor beyond the image).
  auto back = [](long long cut, long long device, int pixels) {
    return static_cast<int>(std::clamp<long long>(cut * pixels / device, 0, pixels));
  };
  int const srcLeft = back(left - t[0], IW, w), srcTop = back(top - t[1], IH, h);
  int const srcRight = w - back(t[2] - right, IW, w), srcBottom = h - back(t[3] - bottom, IH, h);
  if (srcRight <= srcLeft || srcBottom <= srcTop) return 1;
  RECT const visible{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  int const visibleWidth = static_cast<int>(right - left), visibleHeight = static_cast<int>(bottom - top);
  int const cutWidth = srcRight - srcLeft, cutHeight = srcBottom - srcTop;
  bool const monochromePcl = !(flags & kPostScript) && !colour;
  // Monochrome PCL rows are sent at device size, so the dither works on device pixels.
  int const outWidth = monochromePcl ? visibleWidth : cutWidth, outHeight = monochromePcl ? visibleHeight : cutHeight;
  // A 24-bit bottom-up picture wholly on the page at its own size is sent as it is: a copy made
  // of it would be the same bytes.
  bool const whole = srcLeft == 0 && srcTop == 0 && srcRight == w && srcBottom == h && outWidth == w &&
                     outHeight == h && dib.BitCount() == 24 && dib.Header().biHeight > 0 &&
                     dib.Header().biCompression == BI_RGB;
  HGLOBAL const cut = whole ? nullptr : Make24(
      dib, logical, outWidth, outHeight,
      [&](int x) { return srcLeft + static_cast<int>(static_cast<long long>(x) * cutWidth / outWidth); },
      [&](int y) { return srcTop + static_cast<int>(static_cast<long long>(y) * cutHeight / outHeight); });
  if (!whole && !cut) return 0;
  OwnedGlobal owned(cut);
  HGLOBAL const rows = whole ? source : cut;
  if (flags & kPostScript) {
    // No palette is passed from here on, because Make24 has already applied it and a picture sent
    // whole has 24-bit pixels.
    DrawPSBitmap writer(dc, nullptr, colour);
    return writer.Draw(rows, visible, static_cast<int>(X), static_cast<int>(Y), visibleWidth, visibleHeight, R,
                       orientation, flags, out.Release())
               ? 1 : 0;
  }
  DrawPCLBitmap writer(dc, nullptr, colour);
  return writer.DrawPcl5Raster(rows, visible, visibleWidth, visibleHeight, R, flags, out.Release(), matrix) ? 1 : 0;
}

// Repeats the placement of DrawInPlace without its page reduction and without cutting, so the
// target may reach beyond the page.
int CBmpWaterMark::DrawPreview(HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength, int resolution,
                               HANDLE output) {
  struct Output {
    HANDLE handle;
    ~Output() {
      if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  } out{output};
  OwnedGlobal source(m_imageFile.IsEmpty() ? nullptr : LoadImageAsDib(m_imageFile));
  if (!source.Get() || !dc) return 0;
  // The loaded picture is the preview's own: lightened where it lies.
  LockedBlock const block(source.Get());
  PackedDib const check(block.data(), block.size());
  int const R = resolution;
  SIZE physical{};
  if (!check.Valid() || R <= 0 || !GetDibPhysicalSize(block.data(), block.size(), physical)) return 0;
  int const density = std::clamp(m_density, 0, 100);
  bool const palette = (flags & kLanFax) ? m_gdi.CreateGrayPalette(block.data(), block.size(), density)
                                         : m_gdi.CreateLightenedPalette(block.data(), block.size(), density);
  if (!palette && check.BitCount() > 8) LightenPixels(block.data(), check, density, ColourAllowed());
  PackedDib const dib(block.data(), block.size());

  long long const X = static_cast<long long>(paperWidth) * R / 254, Y = static_cast<long long>(paperLength) * R / 254;
  int const scale = GetScale();
  long long const IW = static_cast<long long>(R) * physical.cx / 254 * scale / 100;
  long long const IH = static_cast<long long>(R) * physical.cy / 254 * scale / 100;
  // Sizes above a 32-bit int are refused because they are narrowed to int and LONG below.
  if (IW <= 0 || IH <= 0 || X <= 0 || Y <= 0 || IW > 0x7FFFFFFF || IH > 0x7FFFFFFF) return 0;
  bool const imposed = (flags & 0x80) && (flags & 0x100) && !(flags & 0x1) && !(flags & kLanFax);
  long long left, top;
  if (imposed) {
    left = static_cast<long long>(R) * m_xOffset / 100 + static_cast<long long>((X - IW) * 0.6 * 0.5);
    top = static_cast<long long>((Y - IH) * 0.6 * 0.5) - static_cast<long long>(R) * m_yOffset / 100;
  } else {
    left = static_cast<long long>(R) * m_xOffset / 100 + (X - IW) / 2;
    top = (Y - IH) / 2 - static_cast<long long>(R) * m_yOffset / 100;
  }
  RECT const target{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + IW),
                    static_cast<LONG>(top + IH)};
  if (flags & kPostScript) {
    DrawPSBitmap writer(dc, m_gdi.Palette(), ColourAllowed());
    HANDLE const handle = std::exchange(out.handle, INVALID_HANDLE_VALUE);
    return writer.Draw(source.Get(), target, static_cast<int>(X), static_cast<int>(Y), static_cast<int>(IW), static_cast<int>(IH),
                       R, orientation, flags, handle)
               ? 1 : 0;
  }
  // With SRCAND the white parts of the picture leave the context as it was, so what is already
  // drawn shows through.
  return StretchDibToDevice(dc, block.data(), block.size(), target, m_gdi.Palette(), (flags & 0x2) ? SRCAND : SRCCOPY);
}

int StretchDibToDevice(HDC dc, unsigned char const* block, std::size_t size, RECT const& target,
                       unsigned char const* logicalPalette, DWORD rop) {
  PackedDib const dib(block, size);
  if (!dib.Valid()) return 0;
  // The image's own logical palette, selected and realized for the draw.
  HPALETTE palette = nullptr, previous = nullptr;
  if (logicalPalette) {
    WORD count = 0;
    std::memcpy(&count, logicalPalette + 2, 2);
    // The palette is copied to a buffer sized from its own count, 4 + 4 * count bytes, so 16
    // colours take 68. The caller's block must really hold that many.
    std::vector<unsigned char> bytes(4 + std::size_t{count} * 4);
    std::memcpy(bytes.data(), logicalPalette, bytes.size());
    palette = CreatePalette(reinterpret_cast<LOGPALETTE const*>(bytes.data()));
    if (palette) {
      previous = SelectPalette(dc, palette, FALSE);
      RealizePalette(dc);
    }
  }
  int const oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  int const lines = StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, 0,
                                  0, dib.Width(), dib.Height(), dib.Bits(), reinterpret_cast<BITMAPINFO const*>(block),
                                  DIB_RGB_COLORS, rop);
  if (oldMode) SetStretchBltMode(dc, oldMode);
  if (palette) {
    // The former palette goes back first, because a palette should not be deleted while a context
    // still has it selected.
    SelectPalette(dc, previous, FALSE);
    DeleteObject(palette);
  }
  // StretchDIBits returns the number of lines copied; 0 and the negative error value both count as
  // not drawn.
  return lines > 0 ? 1 : 0;
}

HGLOBAL LoadBmpAsDib(LPCWSTR path) {
  if (!path) return nullptr;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || !file) return nullptr;
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  // Only a plain file: a pipe or a device could hold the read forever.
  if (GetFileType(file) != FILE_TYPE_DISK) return nullptr;
  LARGE_INTEGER size{};
  // The file must be longer than its two headers, 14 + 40 bytes. The extra 4096 bytes leave room
  // for headers and colour table above the pixel bound.
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= static_cast<LONGLONG>(kFileHeader + sizeof(BITMAPINFOHEADER)) ||
      static_cast<unsigned long long>(size.QuadPart) > kMaxDibPixelBytes + 4096)
    return nullptr;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    DWORD const want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 24));
    // A read that yields nothing before the expected size is reached fails the load, so a
    // shortened file is not half used.
    if (!ReadFile(file, bytes.data() + got, want, &n, nullptr) || n == 0) return nullptr;
    got += n;
  }
  if (bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  std::uint32_t rowsAt = 0, headerSize = 0;
  std::memcpy(&rowsAt, bytes.data() + 10, 4);
  std::memcpy(&headerSize, bytes.data() + kFileHeader, 4);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > bytes.size() - kFileHeader) return nullptr;
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytes.data() + kFileHeader, sizeof header);
  // The header and its colour table, then the rows from where the file header puts them.
  std::size_t colours = header.biBitCount <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount) : 0;
  if (colours > 256) return nullptr;
  std::size_t const front = headerSize + colours * 4;
  // The rows may not start inside the headers or the table: with 256 colours they begin at 14 + 40
  // + 1024 = 1078 or later.
  if (rowsAt < kFileHeader + front || rowsAt > bytes.size()) return nullptr;
  std::vector<unsigned char> packed(bytes.begin() + kFileHeader, bytes.begin() + kFileHeader + front);
  // A packed DIB has no field for where its rows start, so they are joined directly to the table
  // and any gap in the file is dropped.
  packed.insert(packed.end(), bytes.begin() + rowsAt, bytes.end());
  PackedDib const check(packed.data(), packed.size());
  if (!check.Valid()) return nullptr;
  // The bound counts 4 bytes a pixel whatever the depth: a 1-bit picture of 20000 x 20000 is
  // refused at 1.6 billion bytes, although its rows take about 50 million.
  if (static_cast<std::size_t>(check.Width()) * check.Height() * 4 > kMaxDibPixelBytes) return nullptr;
  unsigned char const* dib = packed.data();
  std::size_t const dibSize = packed.size();
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, dibSize);
  if (!handle) return nullptr;
  std::memcpy(GlobalLock(handle), dib, dibSize);
  GlobalUnlock(handle);
  return handle;
}

bool GetDibPhysicalSize(unsigned char const* block, std::size_t size, SIZE& physical) {
  PackedDib const dib(block, size);
  if (!dib.Valid()) return false;
  long const xppm = dib.Header().biXPelsPerMeter > 0 ? dib.Header().biXPelsPerMeter : 10000;
  long const yppm = dib.Header().biYPelsPerMeter > 0 ? dib.Header().biYPelsPerMeter : 10000;
  // A metre has 10000 tenths of a millimetre, so 1181 pixels at 11811 a metre give 1000. Without a
  // resolution one pixel counts as one tenth. MulDiv rounds, so a very small picture can come out
  // as 0 and is refused below.
  physical.cx = MulDiv(dib.Width(), 10000, static_cast<int>(xppm));
  physical.cy = MulDiv(dib.Height(), 10000, static_cast<int>(yppm));
  return physical.cx > 0 && physical.cy > 0;
}
