// DrawPCLBitmap: the PCL 5 raster sequence (source-copy or transparent, delta-row rows against
// the previous row) and the PCL XL image (ReadImage blocks of about 350,000 raw bytes, or one
// JPEG block when that is smaller) of a bitmap watermark.
#include "DrawPCLBitmap.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "PCLXLEmitter.h"
#include "PackedDib.h"
#include "RasterConversion.h"

namespace {

constexpr char kEsc = 27;
constexpr DWORD kBlended = 0x2;
// Raw bytes after which a PCL XL image block is closed.
constexpr std::size_t kBlockBytes = 350000;
// These values are m_xlCompression's own numbering: JPEG is 3 here but CompressMode 2 in the PCL
// XL stream, so the two sets must not be mixed.
constexpr int kMethodNone = 0, kMethodRunLength = 1, kMethodJpeg = 3;
// PCL XL CompressMode values.
constexpr unsigned char kXlNone = 0, kXlRunLength = 1, kXlJpeg = 2;

// One escape sequence: ESC and the formatted text.
std::string Escape(char const* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return std::string(1, kEsc) + text;
}

// A 16 x 16 ordered (Bayer) matrix, used when the caller has no halftone for the job.
HalftoneMatrix const& BuiltInMatrix() {
  // The cells are filled once, on the first call. The lowest bits of x and y land in the highest
  // bits of the cell, so neighbouring cells differ most: the top left 2 x 2 corner holds 0, 128
  // over 192, 64, and the 256 cells take each value from 0 to 255 once.
  static unsigned char const* bytes = [] {
    static unsigned char cells[256];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        int v = 0;
        for (int bit = 0; bit < 4; ++bit) {
          int const xb = (x >> bit) & 1, yb = (y >> bit) & 1;
          v |= ((xb ^ yb) << (2 * (3 - bit) + 1)) | (yb << (2 * (3 - bit)));
        }
        cells[y * 16 + x] = static_cast<unsigned char>(v);
      }
    return cells;
  }();
  static HalftoneMatrix const matrix{bytes, 256, 16, 16};
  return matrix;
}

// A locked global block, unlocked when it goes.
class LockedDib {
 public:
  // m_dib is built from m_bytes and m_bytes from the handle, so the members must stay declared in
  // this order. A null handle or a failed lock gives m_dib a null pointer and size 0.
  explicit LockedDib(HGLOBAL handle)
      : m_handle(handle), m_bytes(handle ? static_cast<unsigned char const*>(GlobalLock(handle)) : nullptr),
        m_dib(m_bytes, m_bytes ? GlobalSize(handle) : 0) {}
  ~LockedDib() {
    if (m_bytes) GlobalUnlock(m_handle);
  }
  LockedDib(LockedDib const&) = delete;
  LockedDib& operator=(LockedDib const&) = delete;
  PackedDib const* Dib() const { return m_dib.Valid() ? &m_dib : nullptr; }

 private:
  HGLOBAL m_handle;
  unsigned char const* m_bytes;
  PackedDib m_dib;
};

// Row `raw` padded with zero bytes to a multiple of 4.
void PadRow(std::vector<unsigned char>& raw) { raw.resize((raw.size() + 3) & ~std::size_t{3}, 0); }

}  // namespace

DrawPCLBitmap::DrawPCLBitmap(HDC dc, unsigned char const* colourTable, bool colour)
    : m_dc(dc), m_colourTable(colourTable), m_colour(colour) {}

DrawPCLBitmap::~DrawPCLBitmap() {
  if (m_output && m_output != INVALID_HANDLE_VALUE) CloseHandle(m_output);
}

void DrawPCLBitmap::WriteText(std::string const& text) {
  if (text.empty() || m_output == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(m_output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void DrawPCLBitmap::WriteBytes(ByteBuffer& bytes) {
  if (!bytes.empty() && m_output != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(m_output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  // Swapping with a temporary frees the storage, which clear() would keep. The caller's buffer is
  // empty afterwards, even when there was no output to write to.
  ByteBuffer().swap(bytes);
}

bool DrawPCLBitmap::DrawPcl5Raster(HGLOBAL dibHandle, RECT const& rect, int width, int height, int resolution,
                                   DWORD flags, HANDLE output, HalftoneMatrix const& matrix) {
  // The handle is taken over before the first check, so the destructor closes it even when this
  // returns false.
  m_output = output;
  LockedDib locked(dibHandle);
  PackedDib const* dib = locked.Dib();
  if (!dib || resolution <= 0) return false;
  bool const blended = (flags & kBlended) != 0;
  std::string text;
  if (!m_colour) text += Escape("*t%dJ", 5) + Escape("&b%dM", 1) + Escape("*b%dM", 0);
  text += Escape("*v%dN", 1) + Escape("*v%dO", 1);
  if (m_colour) text += Escape("*l%dO", blended ? 184 : 204);
  else text += Escape("*l%dR", 1) + Escape("*l%dO", blended ? 136 : 204);
  text += Escape("*p%dX", static_cast<int>(rect.left)) + Escape("*p%dY", static_cast<int>(rect.top));
  // The raster's displayed size is given in decipoints, 720 to the inch: a width of 1200 pixels at
  // 600 dpi becomes 1440.
  if (m_colour)
    text += Escape("&p%dS", 6) + Escape("*t%dH", width * 720 / resolution) + Escape("*t%dV", height * 720 / resolution);
  text += Escape("*r%dS", dib->Width()) + Escape("*r%dT", dib->Height());
  // Start mode 3 turns on scaling to the size set above; mode 1 starts at the cursor without
  // scaling.
  text += std::string(1, kEsc) + (m_colour ? "*r3A" : "*r1A");
  WriteText(text);

  // Monochrome rows hold one bit per pixel, rounded up to whole bytes: 10 pixels take 2 bytes.
  std::size_t const length = m_colour ? dib->RowBytes(true) : (static_cast<std::size_t>(dib->Width()) + 7) / 8;
  HalftoneMatrix const& cells = matrix.Usable() ? matrix : BuiltInMatrix();
  // A delta row needs at most one command byte per 8 replaced bytes, hence the spare room in
  // `packed`: a row of 10 bytes gets a buffer of 12.
  std::vector<unsigned char> seed(length), current(length), packed(length + length / 8 + 1);
  for (int y = 0; y < dib->Height(); ++y) {
    if (m_colour) {
      dib->ConvertRow(y, m_colourTable, true, false, current.data());
    } else {
      // The matrix row of this picture row, as a one-row matrix.
      std::fill(current.begin(), current.end(), 0xFF);
      // The matrix repeats down the picture: with 16 x 16 cells, picture row 18 uses matrix row 2,
      // which starts at byte 32.
      unsigned char const* cellRow = cells.bytes + static_cast<std::size_t>(y % cells.sizeY) * cells.sizeX;
      DitherToMonochrome(current.data(), dib->RowFromTop(y), dib->ColourTable(), dib->ColourCount(), dib->BitCount(),
                         dib->Width(), 1, cellRow, static_cast<std::size_t>(cells.sizeX), cells.sizeX, 1);
    }
    std::string row;
    // The first row has no row above it to differ from, so it goes out whole and becomes the seed
    // of the next. Setting m_modeZero makes the first delta row announce its method.
    if (y == 0) {
      row = Escape("*b%dW", static_cast<int>(length)) + std::string(current.begin(), current.end());
      m_modeZero = true;
    } else {
      int const n = DeltaRowCompress(packed.data(), static_cast<int>(packed.size()), seed.data(), current.data(),
                                     static_cast<int>(length));
      // A negative result means there is no usable delta form, and the row is sent whole under
      // method 0.
      if (n < 0) {
        row = Escape("*b%dM", 0) + Escape("*b%dW", static_cast<int>(length)) +
              std::string(current.begin(), current.end());
        m_modeZero = true;
      } else {
        // A compression method stays in force on the device until changed, so method 3 is
        // announced just on the way back from method 0.
        if (m_modeZero) row = Escape("*b%dM", 3);
        row += Escape("*b%dW", n) + std::string(packed.begin(), packed.begin() + n);
        m_modeZero = false;
      }
    }
    WriteText(row);
    // The row just sent becomes the seed, in step with the device, which also measures a delta row
    // against the row before it. This holds for whole rows too.
    seed.swap(current);
  }
  WriteText(std::string(1, kEsc) + "*rC");
  return true;
}

bool DrawPCLBitmap::DrawPclXlImage(HGLOBAL dibHandle, RECT const& rect, int width, int height, DWORD flags,
                                   HANDLE output) {
  m_output = output;
  LockedDib locked(dibHandle);
  PackedDib const* dib = locked.Dib();
  // The displayed size is passed on as 16-bit values, so anything above 65535 is refused rather
  // than cut.
  if (!dib || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  PCLXLEmitter emitter;
  ByteBuffer head;
  emitter.xl_setcliptopage(head);
  short const origin = m_colour ? 50 : 100;
  emitter.xl_setpageorigin(origin, origin, head);
  emitter.xl_setpagescale(1.0f, 1.0f, head);
  emitter.xl_setcolorspace_simple(m_colour ? 2 : 1, head);
  emitter.xl_setpainttxmode(0, head);
  emitter.xl_setcursor(POINT{rect.left, rect.top}, head);
  // Raster operation 136 ANDs source and destination, so white picture pixels leave the page as it
  // is; 204 copies the source over it.
  emitter.xl_setrop((flags & kBlended) ? 136 : 204, head);
  emitter.xl_beginimage(0, 2, static_cast<WORD>(dib->Width()), static_cast<WORD>(dib->Height()),
                        static_cast<WORD>(width), static_cast<WORD>(height), head);
  WriteBytes(head);

  m_xlCompression = m_colour ? kMethodJpeg : kMethodRunLength;
  ByteBuffer body;
  std::vector<unsigned char> raw(dib->RowBytes(m_colour));
  if (m_xlCompression == kMethodJpeg) {
    ByteBuffer jpeg;
    int size = -1;
    // Rows go to the compressor in red, green, blue order, as the device decodes them.
    for (int y = 0; y < dib->Height() && size <= 0; ++y) {
      dib->ConvertRow(y, m_colourTable, true, false, raw.data());
      size = m_jpeg.CompressRows(raw.data(), 1, dib->Width(), dib->Height(), true, jpeg);
      if (size < 0) break;
    }
    if (size > 0) {
      emitter.xl_readimage(0, static_cast<WORD>(dib->Height()), kXlJpeg, 3, static_cast<DWORD>(size), jpeg.data(),
                           body);
    } else {
      // Without a finished JPEG, the picture is converted again below and sent as uncompressed
      // blocks.
      m_xlCompression = kMethodNone;
    }
  }
  if (m_xlCompression != kMethodJpeg) {
    bool const runLength = m_xlCompression == kMethodRunLength;
    ByteBuffer block;
    std::size_t counted = 0;
    int first = 0;
    std::vector<unsigned char> packed;
    // Emits rows `first` to `end` - 1 as one block and starts the next at `end`. The test for an
    // empty range lets the last call do nothing when a block has just closed on the final row.
    auto close = [&](int end) {
      if (end > first)
        emitter.xl_readimage(static_cast<WORD>(first), static_cast<WORD>(end - first), runLength ? kXlRunLength : kXlNone,
                             0, static_cast<DWORD>(block.size()), block.data(), body);
      block.clear();
      counted = 0;
      first = end;
    };
    for (int y = 0; y < dib->Height(); ++y) {
      // PadRow lengthened `raw` for the previous row, so it is brought back to the unpadded,
      // zeroed size first.
      raw.assign(dib->RowBytes(m_colour), 0);
      dib->ConvertRow(y, m_colourTable, m_colour, false, raw.data());
      std::size_t const rawLength = raw.size();
      PadRow(raw);
      if (runLength) {
        packed.resize(raw.size() + raw.size() / 128 + 2);
        int const n = PackBitsCompress(packed.data(), static_cast<int>(packed.size()), raw.data(),
                                       static_cast<int>(raw.size()));
        block.insert(block.end(), packed.begin(), packed.begin() + (n < 0 ? 0 : n));
      } else {
        block.insert(block.end(), raw.begin(), raw.end());
      }
      // Blocks are measured in unpadded, uncompressed bytes, whatever the packing saves. With rows
      // of 3000 bytes a block closes after 117 rows, at 351000.
      counted += rawLength;
      if (counted >= kBlockBytes) close(y + 1);
    }
    close(dib->Height());
  }
  // The end of the image joins the blocks in `body`, which is written in one go after the header.
  emitter.xl_endimage(body);
  WriteBytes(body);
  return true;
}
