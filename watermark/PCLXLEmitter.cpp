// PCLXLEmitter: the PCL XL binding (little-endian binary) of operators, attributes and data, the
// graphics-state cache that leaves out what the printer already has, and coordinate conversion.
#include "PCLXLEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PclXlTags.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"

namespace {

constexpr LONG kMinS16 = -32768;
constexpr LONG kMaxS16 = 32767;
// Cache value for the miter limit and pen width, which are 16-bit: no real value equals it, so the
// first set is written.
constexpr DWORD kUnknown32 = 0xFFFFFFFFu;
// NumberOfPoints is written as a uint16, which limits one operator. The number is also 3 * 21845,
// so a full Bezier batch ends on a whole segment.
constexpr int kMaxPointsPerOperator = 65535;
constexpr unsigned char kNoPointType = 255;

void Put8(ByteBuffer& out, unsigned v) { out.push_back(static_cast<unsigned char>(v)); }
void Put16(ByteBuffer& out, unsigned v) {
  Put8(out, v & 0xFF);
  Put8(out, (v >> 8) & 0xFF);
}
// Low half first, and Put16 puts the low byte first: 0x12345678 becomes 78 56 34 12 whatever the
// byte order of the machine.
void Put32(ByteBuffer& out, DWORD v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Copies the bit pattern of the float, since a conversion to DWORD would lose the fraction: 1.0 is
// 0x3F800000 and is written as 00 00 80 3F.
void PutReal(ByteBuffer& out, float v) {
  DWORD bits;
  std::memcpy(&bits, &v, sizeof bits);
  Put32(out, bits);
}

LONG Clamp16(LONG v) { return v < kMinS16 ? kMinS16 : v > kMaxS16 ? kMaxS16 : v; }
bool FitsS16(LONG v) { return v >= kMinS16 && v <= kMaxS16; }

// The palette padded to the length the printer expects, or false when it is too long.
bool PadPalette(unsigned char space, ByteBuffer const& palette, ByteBuffer& padded) {
  // The rows are the byte lengths for 2, 16 and 256 entries: one byte an entry, or three for space
  // 2. The smallest that holds the palette is taken and filled with zeros, so 10 bytes in space 2
  // become 48, and 769 bytes fit nowhere.
  std::size_t const steps[2][3] = {{2, 16, 256}, {6, 48, 768}};
  std::size_t const* step = steps[space == 2 ? 1 : 0];
  for (int i = 0; i < 3; ++i) {
    if (palette.size() <= step[i]) {
      padded = palette;
      padded.resize(step[i], 0);
      return true;
    }
  }
  return false;
}

// Each step of a 32-bit origin: every component clamped to 16 bits until the rest is consumed.
template <typename Step>
void OriginSteps(LONG x, LONG y, Step step) {
  // x = 70000 takes three steps: 32767, 32767 and 4466. A component that is used up contributes 0
  // to the remaining steps. The test comes after the call, so even an origin of (0, 0) gives one
  // step.
  for (;;) {
    LONG sx = Clamp16(x), sy = Clamp16(y);
    step(static_cast<SHORT>(sx), static_cast<SHORT>(sy));
    if (sx == x && sy == y) return;
    x -= sx;
    y -= sy;
  }
}

bool IsIdentity(PCLXLEmitter::CONVERSION_CTM const& ctm) {
  return ctm.originX == 0 && ctm.originY == 0 && ctm.angle == 0 && ctm.scaleX == 1.0f && ctm.scaleY == 1.0f;
}

}  // namespace

PCLXLEmitter::PCLXLEmitter() : PCLXLEmitter(GetACP()) {}

PCLXLEmitter::PCLXLEmitter(UINT codePage) : m_codePage(codePage) { xl_initcgs(); }

// Converts to the code page given at construction. The result has no terminator, and an empty
// vector stands both for empty text and for a failed conversion, so callers that leave out empty
// strings also leave out text that could not be converted.
std::vector<char> PCLXLEmitter::Narrow(CXString const& text) const {
  LPCWSTR const wide = text;
  // Most code pages write at most four bytes a character: converted at once into room for that,
  // asked for its size first only when it needs more (a page that shifts between sets).
  std::size_t const length = std::char_traits<char16_t>::length(wide);
  constexpr std::size_t kMostBytesPerCharacter = 4;
  std::vector<char> bytes;
  if (length < static_cast<std::size_t>(INT32_MAX / kMostBytesPerCharacter) - 1) {
    bytes.resize((length + 1) * kMostBytesPerCharacter);
    int const written = WideCharToMultiByte(m_codePage, 0, wide, -1, bytes.data(), static_cast<int>(bytes.size()),
                                            nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
    // A buffer that was too small leaves bytes empty and falls through to the sized attempt;
    // another error ends the conversion with an empty result.
    if (written <= 0 && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  }
  if (bytes.empty()) {
    int const needed = WideCharToMultiByte(m_codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    bytes.resize(static_cast<std::size_t>(needed));
    int const written = WideCharToMultiByte(m_codePage, 0, wide, -1, bytes.data(), needed, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
  }
  // The length of -1 makes WideCharToMultiByte convert the terminator too. It is removed because
  // the length written in front of the text must count the text's bytes only.
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

// Puts the cache into a state where nothing is known of the printer, so the next call of a setter
// writes its operator; the line dash is the exception explained below. It has to run when the
// printer's graphics state no longer matches the cache. The marks lie outside the values in use:
// 255 for bytes, -1 for the raster operation, 4 for the clip kind.
void PCLXLEmitter::xl_initcgs() {
  m_fillMode = 255;
  m_miterLimit = kUnknown32;
  m_lineCap = m_lineJoin = 255;
  m_paintTxMode = m_sourceTxMode = 255;
  m_rop = -1;
  m_pageCtmDefault = false;
  m_colorSpace = 255;
  m_paletteDepth = 0;
  m_palette.clear();
  m_clipKind = 4;
  m_clipMode = m_clipRegion = 255;
  m_brush = Source{};
  m_pen = Source{};
  // An empty dash list means a solid line, so after a reset the line is taken to be solid, and
  // xl_setlinedash without dashes writes nothing until a pattern has been set.
  m_dashes.clear();
  m_dashOffset = 0;
  m_penWidth = kUnknown32;
  xl_initfontcgs();
}

void PCLXLEmitter::xl_initfontcgs() {
  // While this is set the font setters write their operators even when the value equals the cached
  // one, so the values below serve as starting points and not as knowledge of the printer.
  // TextOperator clears it.
  m_fontUnknown = true;
  m_charAngle = 0;
  m_charScaleX = m_charScaleY = 1.0f;
  m_charShearX = m_charShearY = 0.0f;
  m_boldValue = 0.0f;
  m_subMode = 0;
  m_writingMode = 0;
  m_fontName = CXString();
  m_fontSize = 0.0f;
  m_symbolSet = 0;
}

// ---- data writers ----

bool PCLXLEmitter::xl_data_ubyte(unsigned char v, ByteBuffer& out) { Put8(out, pclxl::eubyte); Put8(out, v); return true; }
// Each writer of a value puts a type tag and then the bytes, low byte first. It appends to out and
// returns true. In the protocol a value comes before the attribute that names it, and the operator
// follows its attributes.
bool PCLXLEmitter::xl_data_uint16(WORD v, ByteBuffer& out) { Put8(out, pclxl::euint16); Put16(out, v); return true; }
bool PCLXLEmitter::xl_data_uint32(DWORD v, ByteBuffer& out) { Put8(out, pclxl::euint32); Put32(out, v); return true; }
bool PCLXLEmitter::xl_data_sint16(SHORT v, ByteBuffer& out) { Put8(out, pclxl::esint16); Put16(out, static_cast<WORD>(v)); return true; }
bool PCLXLEmitter::xl_data_sint32(LONG v, ByteBuffer& out) { Put8(out, pclxl::esint32); Put32(out, static_cast<DWORD>(v)); return true; }
bool PCLXLEmitter::xl_data_real32(float v, ByteBuffer& out) { Put8(out, pclxl::ereal32); PutReal(out, v); return true; }
bool PCLXLEmitter::xl_data_ubyte_xy(unsigned char x, unsigned char y, ByteBuffer& out) {
  Put8(out, pclxl::eubyte_xy); Put8(out, x); Put8(out, y); return true;
}
bool PCLXLEmitter::xl_data_uint16_xy(WORD x, WORD y, ByteBuffer& out) {
  Put8(out, pclxl::euint16_xy); Put16(out, x); Put16(out, y); return true;
}
bool PCLXLEmitter::xl_data_uint32_xy(DWORD x, DWORD y, ByteBuffer& out) {
  Put8(out, pclxl::euint32_xy); Put32(out, x); Put32(out, y); return true;
}
bool PCLXLEmitter::xl_data_sint16_xy(SHORT x, SHORT y, ByteBuffer& out) {
  Put8(out, pclxl::esint16_xy); Put16(out, static_cast<WORD>(x)); Put16(out, static_cast<WORD>(y)); return true;
}
bool PCLXLEmitter::xl_data_sint32_xy(LONG x, LONG y, ByteBuffer& out) {
  Put8(out, pclxl::esint32_xy); Put32(out, static_cast<DWORD>(x)); Put32(out, static_cast<DWORD>(y)); return true;
}
bool PCLXLEmitter::xl_data_real32_xy(float x, float y, ByteBuffer& out) {
  Put8(out, pclxl::ereal32_xy); PutReal(out, x); PutReal(out, y); return true;
}
bool PCLXLEmitter::xl_data_ubyte_box(unsigned char a, unsigned char b, unsigned char c, unsigned char d, ByteBuffer& out) {
  Put8(out, pclxl::eubyte_box); Put8(out, a); Put8(out, b); Put8(out, c); Put8(out, d); return true;
}
bool PCLXLEmitter::xl_data_uint16_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out) {
  Put8(out, pclxl::euint16_box); Put16(out, a); Put16(out, b); Put16(out, c); Put16(out, d); return true;
}
bool PCLXLEmitter::xl_data_sint16_box(SHORT a, SHORT b, SHORT c, SHORT d, ByteBuffer& out) {
  Put8(out, pclxl::esint16_box);
  for (SHORT v : {a, b, c, d}) Put16(out, static_cast<WORD>(v));
  return true;
}

// An array header: the element type, then the count as a ubyte or uint16 value.
static void ArrayHeader(ByteBuffer& out, unsigned char type, DWORD count) {
  Put8(out, type);
  // Short arrays save a byte: 255 elements are announced as a ubyte, 256 as a uint16. The count is
  // in elements, not bytes, and must not exceed 65535, the largest a uint16 can hold.
  if (count < 256) {
    Put8(out, pclxl::eubyte);
    Put8(out, count);
  } else {
    Put8(out, pclxl::euint16);
    Put16(out, count & 0xFFFF);
  }
}

bool PCLXLEmitter::xl_data_ubyte_array_hdr(DWORD count, ByteBuffer& out) { ArrayHeader(out, pclxl::eubyte_array, count); return true; }
bool PCLXLEmitter::xl_data_uint16_array_hdr(DWORD count, ByteBuffer& out) { ArrayHeader(out, pclxl::euint16_array, count); return true; }
bool PCLXLEmitter::xl_data_sint16_array_hdr(DWORD count, ByteBuffer& out) { ArrayHeader(out, pclxl::esint16_array, count); return true; }
bool PCLXLEmitter::xl_data_ubyte_array_data(DWORD count, unsigned char const* data, ByteBuffer& out) {
  // Null data adds nothing, while a header written before it still announces count elements; the
  // two have to agree, or the printer reads the following bytes as array data.
  if (count && data) out.insert(out.end(), data, data + count);
  return true;
}
bool PCLXLEmitter::xl_data_uint16_array_data(DWORD count, WORD const* data, ByteBuffer& out) {
  for (DWORD i = 0; data && i < count; ++i) Put16(out, data[i]);
  return true;
}
bool PCLXLEmitter::xl_data_sint16_array_data(DWORD count, SHORT const* data, ByteBuffer& out) {
  for (DWORD i = 0; data && i < count; ++i) Put16(out, static_cast<WORD>(data[i]));
  return true;
}
bool PCLXLEmitter::xl_data_ubyte_array(DWORD count, unsigned char const* data, ByteBuffer& out) {
  xl_data_ubyte_array_hdr(count, out);
  return xl_data_ubyte_array_data(count, data, out);
}
bool PCLXLEmitter::xl_data_uint16_array(DWORD count, WORD const* data, ByteBuffer& out) {
  xl_data_uint16_array_hdr(count, out);
  return xl_data_uint16_array_data(count, data, out);
}
bool PCLXLEmitter::xl_data_sint16_array(DWORD count, SHORT const* data, ByteBuffer& out) {
  xl_data_sint16_array_hdr(count, out);
  return xl_data_sint16_array_data(count, data, out);
}
bool PCLXLEmitter::xl_data_stream_array_hdr(WORD count, ByteBuffer& out) {
  Put8(out, pclxl::eubyte_array);
  Put8(out, pclxl::euint16);
  Put16(out, count);
  return true;
}
bool PCLXLEmitter::xl_data_stream_array(WORD count, unsigned char const* data, ByteBuffer& out) {
  xl_data_stream_array_hdr(count, out);
  return xl_data_ubyte_array_data(count, data, out);
}
bool PCLXLEmitter::xl_data_u16or8_xy(WORD x, WORD y, ByteBuffer& out) {
  if (x < 256 && y < 256) return xl_data_ubyte_xy(static_cast<unsigned char>(x), static_cast<unsigned char>(y), out);
  return xl_data_uint16_xy(x, y, out);
}
bool PCLXLEmitter::xl_data_u16or8_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out) {
  // The four share one type tag, so a single value above 255 makes the whole box 16-bit: 9 bytes
  // with the tag instead of 5.
  if (a < 256 && b < 256 && c < 256 && d < 256)
    return xl_data_ubyte_box(static_cast<unsigned char>(a), static_cast<unsigned char>(b), static_cast<unsigned char>(c),
                             static_cast<unsigned char>(d), out);
  return xl_data_uint16_box(a, b, c, d, out);
}
bool PCLXLEmitter::xl_data_s16or8_xy(SHORT x, SHORT y, ByteBuffer& out) {
  // The cast to WORD turns a negative number into a large one, -1 into 65535, so a single
  // comparison rejects negative values and those above 255.
  if (static_cast<WORD>(x) <= 255 && static_cast<WORD>(y) <= 255)
    return xl_data_ubyte_xy(static_cast<unsigned char>(x), static_cast<unsigned char>(y), out);
  return xl_data_sint16_xy(x, y, out);
}
bool PCLXLEmitter::xl_data_s16or8_box(SHORT a, SHORT b, SHORT c, SHORT d, ByteBuffer& out) {
  if (static_cast<WORD>(a) <= 255 && static_cast<WORD>(b) <= 255 && static_cast<WORD>(c) <= 255 &&
      static_cast<WORD>(d) <= 255)
    return xl_data_ubyte_box(static_cast<unsigned char>(a), static_cast<unsigned char>(b), static_cast<unsigned char>(c),
                             static_cast<unsigned char>(d), out);
  return xl_data_sint16_box(a, b, c, d, out);
}
// Embedded data has a length of one byte up to 255 and of four bytes beyond it. The header
// promises exactly length bytes, which the caller must add next when it writes the data
// separately.
bool PCLXLEmitter::xl_embeddeddata_hdr(DWORD length, ByteBuffer& out) {
  if (length <= 255) {
    Put8(out, pclxl::eembedded_data_byte);
    Put8(out, length);
  } else {
    Put8(out, pclxl::eembedded_data);
    Put32(out, length);
  }
  return true;
}
bool PCLXLEmitter::xl_embeddeddata_data(DWORD length, unsigned char const* data, ByteBuffer& out) {
  return xl_data_ubyte_array_data(length, data, out);
}
bool PCLXLEmitter::xl_embeddeddata(DWORD length, unsigned char const* data, ByteBuffer& out) {
  xl_embeddeddata_hdr(length, out);
  return xl_embeddeddata_data(length, data, out);
}
// Names the value written just before it. An id from 256 on needs the 16-bit form.
bool PCLXLEmitter::xl_attribute(unsigned id, ByteBuffer& out) {
  if (id < 256) {
    Put8(out, pclxl::eattr_ubyte);
    Put8(out, id);
  } else {
    Put8(out, pclxl::eattr_uint16);
    Put16(out, id);
  }
  return true;
}
bool PCLXLEmitter::xl_tag(unsigned char tag, ByteBuffer& out) { Put8(out, tag); return true; }
bool PCLXLEmitter::xlputubyte(unsigned char v, ByteBuffer& out) { Put8(out, v); return true; }
bool PCLXLEmitter::xlputuint16(WORD v, ByteBuffer& out) { Put16(out, v); return true; }
bool PCLXLEmitter::xlputsint16(SHORT v, ByteBuffer& out) { Put16(out, static_cast<WORD>(v)); return true; }
bool PCLXLEmitter::xlputuint32(DWORD v, ByteBuffer& out) { Put32(out, v); return true; }
bool PCLXLEmitter::xlputsint32(LONG v, ByteBuffer& out) { Put32(out, static_cast<DWORD>(v)); return true; }
bool PCLXLEmitter::xlputreal32(float v, ByteBuffer& out) { PutReal(out, v); return true; }
bool PCLXLEmitter::xlputstring(CXString const& text, ByteBuffer& out) {
  std::vector<char> bytes = Narrow(text);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}
bool PCLXLEmitter::xlputbulkdata(DWORD length, unsigned char const* data, ByteBuffer& out) {
  return xl_embeddeddata_data(length, data, out);
}
bool PCLXLEmitter::xl_readimage_data(DWORD length, unsigned char const* data, ByteBuffer& out) {
  return xl_embeddeddata_data(length, data, out);
}

// ---- private helpers ----

bool PCLXLEmitter::Operator(unsigned char tag, ByteBuffer& out) { Put8(out, tag); return true; }

bool PCLXLEmitter::PointAttribute(POINT p, unsigned id, ByteBuffer& out) {
  // Two bytes are enough when both coordinates lie in 0 to 255; otherwise they are cut to 16 bits,
  // so the caller must have brought the point into range beforehand.
  if (p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255)
    xl_data_ubyte_xy(static_cast<unsigned char>(p.x), static_cast<unsigned char>(p.y), out);
  else
    xl_data_sint16_xy(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y), out);
  return xl_attribute(id, out);
}

bool PCLXLEmitter::BoxAttribute(POINT p1, POINT p2, ByteBuffer& out) {
  xl_data_s16or8_box(static_cast<SHORT>(p1.x), static_cast<SHORT>(p1.y), static_cast<SHORT>(p2.x),
                     static_cast<SHORT>(p2.y), out);
  return xl_attribute(pclxl::BoundingBox, out);
}

bool PCLXLEmitter::StringArray(CXString const& text, ByteBuffer& out) { return TextArray(Narrow(text), out); }

bool PCLXLEmitter::TextArray(std::vector<char> const& bytes, ByteBuffer& out) {
  return xl_data_ubyte_array(static_cast<DWORD>(bytes.size()), reinterpret_cast<unsigned char const*>(bytes.data()), out);
}

// Shared by the setters of one-byte state: the slot holds what the printer was last told, and an
// equal value writes nothing. 255 marks an unknown slot, so it is not available as a real value.
// The slot changes only together with the written operator, which keeps cache and output in step.
bool PCLXLEmitter::CachedByte(unsigned char& slot, unsigned char value, unsigned id, unsigned char op, ByteBuffer& out) {
  if (slot == value) return true;
  xl_data_ubyte(value, out);
  xl_attribute(id, out);
  Operator(op, out);
  slot = value;
  return true;
}

// Called after a change of the page's coordinates. The same numbers now mean another place, so a
// cached clip rectangle must not match again and the clip becomes unknown (4). A clip to the page
// (0) does not depend on coordinates given by the caller and stays known.
bool PCLXLEmitter::PageCoordinateChanged() {
  if (m_clipKind >= 1 && m_clipKind <= 3) m_clipKind = 4;
  m_pageCtmDefault = false;
  return true;
}

// ---- state-setting operators ----

bool PCLXLEmitter::xl_setcolorspace_simple(unsigned char space, ByteBuffer& out) {
  // A cached palette also counts as a difference: the same space without a palette must be sent
  // again to get rid of it.
  if (space == m_colorSpace && m_palette.empty()) return true;
  // A new colour space makes the cached brush and pen colours meaningless, so both are forgotten
  // and their next setters write again.
  if (space != m_colorSpace) m_brush.kind = m_pen.kind = kUnknown;
  xl_data_ubyte(space, out);
  xl_attribute(pclxl::ColorSpace, out);
  Operator(pclxl::SetColorSpace, out);
  m_colorSpace = space;
  m_palette.clear();
  m_paletteDepth = 0;
  return true;
}

bool PCLXLEmitter::xl_setcolorspace_palette(unsigned char space, unsigned char depth, ByteBuffer const& palette,
                                           ByteBuffer& out) {
  // Compares with the palette as the caller gave it, which is also what the cache keeps; the
  // padded copy goes only to the printer. An empty palette is not matched, because an empty cached
  // palette means that none is set.
  if (space == m_colorSpace && depth == m_paletteDepth && palette == m_palette && !palette.empty()) return true;
  ByteBuffer padded;
  // Padding comes before the first write, so a palette that is too long returns false with output
  // and cache untouched.
  if (!PadPalette(space, palette, padded)) return false;
  if (space != m_colorSpace) m_brush.kind = m_pen.kind = kUnknown;
  xl_data_ubyte(space, out);
  xl_attribute(pclxl::ColorSpace, out);
  xl_data_ubyte(depth, out);
  xl_attribute(pclxl::PaletteDepth, out);
  xl_data_ubyte_array(static_cast<DWORD>(padded.size()), padded.data(), out);
  xl_attribute(pclxl::PaletteData, out);
  Operator(pclxl::SetColorSpace, out);
  m_colorSpace = space;
  m_paletteDepth = depth;
  m_palette = palette;
  return true;
}

bool PCLXLEmitter::SetSourceNull(Source& source, unsigned char op, unsigned id, ByteBuffer& out) {
  if (source.kind == kNull) return true;
  xl_data_ubyte(0, out);
  xl_attribute(id, out);
  Operator(op, out);
  source.kind = kNull;
  return true;
}

bool PCLXLEmitter::SetSourceGray(Source& source, unsigned char op, unsigned char level, ByteBuffer& out) {
  // The level is kept in the top byte of value: level 128 is stored as 0x80000000. The kind is
  // compared first, since the same field holds an RGB colour for kRgb.
  if (source.kind == kGray && (source.value >> 24) == level) return true;
  xl_data_ubyte(level, out);
  xl_attribute(pclxl::GrayLevel, out);
  Operator(op, out);
  source.kind = kGray;
  source.value = static_cast<DWORD>(level) << 24;
  return true;
}

bool PCLXLEmitter::SetSourceRgb(Source& source, unsigned char op, COLORREF color, ByteBuffer& out) {
  if (source.kind == kRgb && (source.value & 0xFFFFFF) == (color & 0xFFFFFF)) return true;
  // A COLORREF keeps red in its lowest byte: 0x00FF8000 gives the bytes 00 80 FF, which is the
  // red, green, blue order of the attribute.
  unsigned char rgb[3] = {static_cast<unsigned char>(color & 0xFF), static_cast<unsigned char>((color >> 8) & 0xFF),
                          static_cast<unsigned char>((color >> 16) & 0xFF)};
  xl_data_ubyte_array(3, rgb, out);
  xl_attribute(pclxl::RGBColor, out);
  Operator(op, out);
  source.kind = kRgb;
  source.value = color & 0xFFFFFF;
  return true;
}

bool PCLXLEmitter::SetSourcePattern(unsigned char op, SHORT id, SHORT originX, SHORT originY, WORD width, WORD height,
                                    ByteBuffer& out) {
  xl_data_sint16(id, out);
  xl_attribute(pclxl::PatternSelectID, out);
  // An origin of (0, 0) and a size with a zero side are left out, and the printer's own defaults
  // apply. SetPattern passes 0 for both sides, because the destination size was already given with
  // the pattern's definition.
  if (originX != 0 || originY != 0) {
    xl_data_sint16_xy(originX, originY, out);
    xl_attribute(pclxl::PatternOrigin, out);
  }
  if (width != 0 && height != 0) {
    xl_data_uint16_xy(width, height, out);
    xl_attribute(pclxl::NewDestinationSize, out);
  }
  return Operator(op, out);
}

bool PCLXLEmitter::xl_setbrushsource_null(ByteBuffer& out) { return SetSourceNull(m_brush, pclxl::SetBrushSource, pclxl::NullBrush, out); }
bool PCLXLEmitter::xl_setbrushsource_gray(unsigned char level, ByteBuffer& out) { return SetSourceGray(m_brush, pclxl::SetBrushSource, level, out); }
bool PCLXLEmitter::xl_setbrushsource_rgb(COLORREF color, ByteBuffer& out) { return SetSourceRgb(m_brush, pclxl::SetBrushSource, color, out); }
bool PCLXLEmitter::xl_setbrushsource_pattern(SHORT id, SHORT originX, SHORT originY, WORD width, WORD height, ByteBuffer& out) {
  return SetSourcePattern(pclxl::SetBrushSource, id, originX, originY, width, height, out);
}
bool PCLXLEmitter::xl_setpensource_null(ByteBuffer& out) { return SetSourceNull(m_pen, pclxl::SetPenSource, pclxl::NullPen, out); }
bool PCLXLEmitter::xl_setpensource_gray(unsigned char level, ByteBuffer& out) { return SetSourceGray(m_pen, pclxl::SetPenSource, level, out); }
bool PCLXLEmitter::xl_setpensource_rgb(COLORREF color, ByteBuffer& out) { return SetSourceRgb(m_pen, pclxl::SetPenSource, color, out); }
bool PCLXLEmitter::xl_setpensource_pattern(SHORT id, SHORT originX, SHORT originY, WORD width, WORD height, ByteBuffer& out) {
  return SetSourcePattern(pclxl::SetPenSource, id, originX, originY, width, height, out);
}

// Defines a raster pattern and selects it: colour space, pattern definition, pixel data in one
// block of srcH lines, then the source operator with the new id. The order matters, because the
// definition is read in the current colour space and the id must exist before it is selected.
bool PCLXLEmitter::SetPattern(Source& source, unsigned char op, unsigned char space, unsigned char depth,
                              ByteBuffer const& palette, unsigned char mapping, unsigned char colourDepth, WORD srcW,
                              WORD srcH, WORD dstW, WORD dstH, SHORT id, unsigned char persistence,
                              unsigned char compress, unsigned char pad, ByteBuffer const& data, SHORT originX,
                              SHORT originY, ByteBuffer& out) {
  if (source.kind == kPattern && source.patternSpace == space && source.patternDepth == depth &&
      source.patternPalette == palette && source.patternData == data)
    return true;
  // Tried here although the colour-space call pads again. An overlong palette is thus refused
  // before anything is written; an empty one selects the space without a palette and needs no
  // padding.
  ByteBuffer padded;
  if (!palette.empty() && !PadPalette(space, palette, padded)) return false;
  bool written = palette.empty() ? xl_setcolorspace_simple(space, out) : xl_setcolorspace_palette(space, depth, palette, out);
  if (!written) return false;
  xl_beginrastpattern(mapping, colourDepth, srcW, srcH, dstW, dstH, id, persistence, out);
  xl_readrastpattern(0, srcH, compress, pad, static_cast<DWORD>(data.size()), data.data(), out);
  xl_endrastpattern(out);
  SetSourcePattern(op, id, originX, originY, 0, 0, out);
  // Recorded last: the colour-space call above may have reset the kind to kUnknown, and would undo
  // an earlier assignment.
  source.kind = kPattern;
  source.patternSpace = space;
  source.patternDepth = depth;
  source.patternPalette = palette;
  source.patternData = data;
  return true;
}

bool PCLXLEmitter::xl_setpatternbrush(unsigned char space, unsigned char depth, ByteBuffer const& palette,
                                      unsigned char mapping, unsigned char colourDepth, WORD srcW, WORD srcH,
                                      WORD dstW, WORD dstH, SHORT id, unsigned char persistence,
                                      unsigned char compress, unsigned char pad, ByteBuffer const& data,
                                      SHORT originX, SHORT originY, ByteBuffer& out) {
  return SetPattern(m_brush, pclxl::SetBrushSource, space, depth, palette, mapping, colourDepth, srcW, srcH, dstW, dstH,
                    id, persistence, compress, pad, data, originX, originY, out);
}

bool PCLXLEmitter::xl_setpatternpen(unsigned char space, unsigned char depth, ByteBuffer const& palette,
                                    unsigned char mapping, unsigned char colourDepth, WORD srcW, WORD srcH, WORD dstW,
                                    WORD dstH, SHORT id, unsigned char persistence, unsigned char compress,
                                    unsigned char pad, ByteBuffer const& data, SHORT originX, SHORT originY,
                                    ByteBuffer& out) {
  return SetPattern(m_pen, pclxl::SetPenSource, space, depth, palette, mapping, colourDepth, srcW, srcH, dstW, dstH, id,
                    persistence, compress, pad, data, originX, originY, out);
}

// These setters differ only in slot, attribute and operator. Paint and source transparency use the
// same attribute, TxMode, so each needs a slot of its own and its own operator to tell them apart.
bool PCLXLEmitter::xl_setfillmode(unsigned char mode, ByteBuffer& out) { return CachedByte(m_fillMode, mode, pclxl::FillMode, pclxl::SetFillMode, out); }
bool PCLXLEmitter::xl_setlinecap(unsigned char cap, ByteBuffer& out) { return CachedByte(m_lineCap, cap, pclxl::LineCapStyle, pclxl::SetLineCap, out); }
bool PCLXLEmitter::xl_setlinejoin(unsigned char join, ByteBuffer& out) { return CachedByte(m_lineJoin, join, pclxl::LineJoinStyle, pclxl::SetLineJoin, out); }
bool PCLXLEmitter::xl_setpainttxmode(unsigned char mode, ByteBuffer& out) { return CachedByte(m_paintTxMode, mode, pclxl::TxMode, pclxl::SetPaintTxMode, out); }
bool PCLXLEmitter::xl_setsourcetxmode(unsigned char mode, ByteBuffer& out) { return CachedByte(m_sourceTxMode, mode, pclxl::TxMode, pclxl::SetSourceTxMode, out); }
bool PCLXLEmitter::xl_setmode(unsigned char clipMode, ByteBuffer& out) { return CachedByte(m_clipMode, clipMode, pclxl::ClipMode, pclxl::SetClipMode, out); }

bool PCLXLEmitter::xl_setmiterlimit(WORD limit, ByteBuffer& out) {
  if (m_miterLimit == limit) return true;
  xl_data_uint16(limit, out);
  xl_attribute(pclxl::MiterLength, out);
  Operator(pclxl::SetMiterLimit, out);
  m_miterLimit = limit;
  return true;
}

bool PCLXLEmitter::xl_setpenwidth(WORD width, ByteBuffer& out) {
  if (m_penWidth == width) return true;
  xl_data_uint16(width, out);
  xl_attribute(pclxl::PenWidth, out);
  Operator(pclxl::SetPenWidth, out);
  m_penWidth = width;
  return true;
}

bool PCLXLEmitter::xl_setrop(unsigned char rop, ByteBuffer& out) {
  if (m_rop == rop) return true;
  xl_data_ubyte(rop, out);
  xl_attribute(pclxl::ROP3, out);
  Operator(pclxl::SetROP, out);
  m_rop = rop;
  return true;
}

bool PCLXLEmitter::xl_setlinedash(ByteBuffer& out) {
  if (m_dashes.empty()) return true;
  xl_data_ubyte(0, out);
  xl_attribute(pclxl::SolidLine, out);
  Operator(pclxl::SetLineDash, out);
  m_dashes.clear();
  m_dashOffset = 0;
  return true;
}

bool PCLXLEmitter::xl_setlinedash(ByteBuffer const& dashes, WORD offset, ByteBuffer& out) {
  if (dashes.size() < 2) return xl_setlinedash(out);
  if (dashes == m_dashes && offset == m_dashOffset) return true;
  // dashes holds 16-bit lengths as raw little-endian bytes, so the bytes 0A 00 05 00 are the two
  // lengths 10 and 5. They are copied unchanged; an odd last byte is left out.
  DWORD count = static_cast<DWORD>(dashes.size() / 2);
  xl_data_uint16_array_hdr(count, out);
  out.insert(out.end(), dashes.begin(), dashes.begin() + count * 2);
  xl_attribute(pclxl::LineDashStyle, out);
  if (offset != 0) {
    xl_data_uint16(offset, out);
    xl_attribute(pclxl::DashOffset, out);
  }
  Operator(pclxl::SetLineDash, out);
  m_dashes = dashes;
  m_dashOffset = offset;
  return true;
}

bool PCLXLEmitter::xl_setcliprectangle(unsigned char region, POINT p1, POINT p2, ByteBuffer& out) {
  // The region and both corners have to match while the rectangle is still the current clip; a
  // clip taken from a path or set to the page changes m_clipKind and so ends the match.
  if (m_clipKind == 1 && m_clipRegion == region && m_clip1.x == p1.x && m_clip1.y == p1.y && m_clip2.x == p2.x &&
      m_clip2.y == p2.y)
    return true;
  xl_data_ubyte(region, out);
  xl_attribute(pclxl::ClipRegion, out);
  BoxAttribute(p1, p2, out);
  Operator(pclxl::SetClipRectangle, out);
  m_clipKind = 1;
  m_clipRegion = region;
  m_clip1 = p1;
  m_clip2 = p2;
  return true;
}

// Written on every call, because the clip comes from the current path, which the cache does not
// hold. The kind still changes, so that an equal rectangle afterwards is sent again;
// xl_setclipintersect works the same way.
bool PCLXLEmitter::xl_setclipreplace(unsigned char region, ByteBuffer& out) {
  xl_data_ubyte(region, out);
  xl_attribute(pclxl::ClipRegion, out);
  Operator(pclxl::SetClipReplace, out);
  m_clipKind = 2;
  m_clipRegion = region;
  return true;
}

bool PCLXLEmitter::xl_setclipintersect(unsigned char region, ByteBuffer& out) {
  xl_data_ubyte(region, out);
  xl_attribute(pclxl::ClipRegion, out);
  Operator(pclxl::SetClipIntersect, out);
  m_clipKind = 3;
  m_clipRegion = region;
  return true;
}

bool PCLXLEmitter::xl_setcliptopage(ByteBuffer& out) {
  if (m_clipKind == 0) return true;
  Operator(pclxl::SetClipToPage, out);
  m_clipKind = 0;
  return true;
}

bool PCLXLEmitter::xl_setpathtoclip(ByteBuffer& out) { return Operator(pclxl::SetPathToClip, out); }

bool PCLXLEmitter::xl_setpagedefaultctm(ByteBuffer& out) {
  Operator(pclxl::SetPageDefaultCTM, out);
  // PageCoordinateChanged clears m_pageCtmDefault, so the mark is set after it.
  PageCoordinateChanged();
  m_pageCtmDefault = true;
  return true;
}

bool PCLXLEmitter::xl_setpageorigin(SHORT x, SHORT y, ByteBuffer& out) {
  xl_data_sint16_xy(x, y, out);
  xl_attribute(pclxl::PageOrigin, out);
  Operator(pclxl::SetPageOrigin, out);
  return PageCoordinateChanged();
}

bool PCLXLEmitter::xl_setpageorigin(LONG x, LONG y, ByteBuffer& out) {
  // Page origins add up, so an offset too large for 16 bits is reached in several operators, split
  // by OriginSteps.
  OriginSteps(x, y, [&](SHORT sx, SHORT sy) { xl_setpageorigin(sx, sy, out); });
  return true;
}

bool PCLXLEmitter::xl_setpagerotation(LONG angle, ByteBuffer& out) {
  // Brings the angle into the range -360 to 360 and keeps its sign: 450 becomes ((450 - 361) %
  // 360) + 1 = 90, and 720 becomes 360, not 0. Without this a large angle would not fit the 16-bit
  // value.
  if (angle < -360) angle = -(((-angle - 361) % 360) + 1);
  else if (angle > 360) angle = ((angle - 361) % 360) + 1;
  xl_data_sint16(static_cast<SHORT>(angle), out);
  xl_attribute(pclxl::PageAngle, out);
  Operator(pclxl::SetPageRotation, out);
  return PageCoordinateChanged();
}

bool PCLXLEmitter::xl_setpagescale(float sx, float sy, ByteBuffer& out) {
  xl_data_real32_xy(sx, sy, out);
  xl_attribute(pclxl::PageScale, out);
  Operator(pclxl::SetPageScale, out);
  return PageCoordinateChanged();
}

bool PCLXLEmitter::xl_setcolortreatment(unsigned char v, ByteBuffer& out) {
  xl_data_ubyte(v, out);
  xl_attribute(pclxl::ColorTreatment, out);
  return Operator(pclxl::SetColorTreatment, out);
}
bool PCLXLEmitter::xl_setcolortrapping(unsigned char v, ByteBuffer& out) {
  xl_data_ubyte(v, out);
  xl_attribute(pclxl::ColorTrapping, out);
  return Operator(pclxl::SetColorTrapping, out);
}
bool PCLXLEmitter::xl_setneutralaxis(unsigned char v, unsigned attribute, ByteBuffer& out) {
  xl_data_ubyte(v, out);
  xl_attribute(attribute, out);
  return Operator(pclxl::SetNeutralAxis, out);
}
bool PCLXLEmitter::xl_setadaptivehalftoning(unsigned char v, unsigned attribute, ByteBuffer& out) {
  xl_data_ubyte(v, out);
  xl_attribute(attribute, out);
  return Operator(pclxl::SetAdaptiveHalftoning, out);
}
bool PCLXLEmitter::xl_sethalftonemethod(unsigned char v, unsigned attribute, ByteBuffer& out) {
  xl_data_ubyte(v, out);
  xl_attribute(attribute, out);
  return Operator(pclxl::SetHalftoneMethod, out);
}
bool PCLXLEmitter::xl_sethalftonemethod(WORD x, WORD y, unsigned attribute, ByteBuffer& out) {
  xl_data_uint16_xy(x, y, out);
  xl_attribute(attribute, out);
  return Operator(pclxl::SetHalftoneMethod, out);
}

// Text, vector and raster objects' values, then the operator.
static void ThreeObjects(PCLXLEmitter& e, unsigned char text, unsigned char vector, unsigned char raster, ByteBuffer& out) {
  e.xl_data_ubyte(text, out);
  e.xl_attribute(pclxl::TextObjects, out);
  e.xl_data_ubyte(vector, out);
  e.xl_attribute(pclxl::VectorObjects, out);
  e.xl_data_ubyte(raster, out);
  e.xl_attribute(pclxl::RasterObjects, out);
}
bool PCLXLEmitter::xl_setneutralaxis_text_vector_raster(unsigned char t, unsigned char v, unsigned char r, ByteBuffer& out) {
  ThreeObjects(*this, t, v, r, out);
  return Operator(pclxl::SetNeutralAxis, out);
}
bool PCLXLEmitter::xl_setadaptivehalftoning_text_vector_raster(unsigned char t, unsigned char v, unsigned char r, ByteBuffer& out) {
  ThreeObjects(*this, t, v, r, out);
  return Operator(pclxl::SetAdaptiveHalftoning, out);
}
bool PCLXLEmitter::xl_sethalftonemethod_text_vector_raster(unsigned char t, unsigned char v, unsigned char r, ByteBuffer& out) {
  ThreeObjects(*this, t, v, r, out);
  return Operator(pclxl::SetHalftoneMethod, out);
}
bool PCLXLEmitter::xl_pushgs(ByteBuffer& out) { return Operator(pclxl::PushGS, out); }
bool PCLXLEmitter::xl_popgs(ByteBuffer& out) { return Operator(pclxl::PopGS, out); }

// ---- coordinate helpers ----

bool PCLXLEmitter::xl_check_range(int count, POINT* points, CONVERSION_CTM* ctm) {
  if (!ctm) return false;
  *ctm = CONVERSION_CTM{};
  if (count <= 0 || !points) return true;
  bool fits = true;
  LONG minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  for (int i = 0; i < count; ++i) {
    fits = fits && FitsS16(points[i].x) && FitsS16(points[i].y);
    if (points[i].x < minX) minX = points[i].x;
    if (points[i].x > maxX) maxX = points[i].x;
    if (points[i].y < minY) minY = points[i].y;
    if (points[i].y > maxY) maxY = points[i].y;
  }
  if (fits) return true;
  // 64-bit, because the distance between two 32-bit coordinates can be twice as large as a LONG
  // can hold.
  long long width = static_cast<long long>(maxX) - minX, height = static_cast<long long>(maxY) - minY;
  // Moves the points so that they lie around the middle of their bounds, in the caller's array.
  // For x from 40000 to 50000 the centre is 45000, and the points become -5000 and 5000, which fit
  // without scaling.
  LONG centreX = static_cast<LONG>(minX + width / 2), centreY = static_cast<LONG>(minY + height / 2);
  for (int i = 0; i < count; ++i) {
    points[i].x -= centreX;
    points[i].y -= centreY;
  }
  long long factor = 1;
  if (width > 65535 || height > 65535) {
    // One factor for both axes keeps the proportions. For x from 0 to 100000 the centre is 50000
    // and the factor 100000 / 65536 + 1 = 2, so -50000 and 50000 become -25000 and 25000; the
    // integer division drops remainders.
    factor = std::max(height / 65536 + 1, width / 65536 + 1);
    for (int i = 0; i < count; ++i) {
      points[i].x = static_cast<LONG>(points[i].x / factor);
      points[i].y = static_cast<LONG>(points[i].y / factor);
    }
  }
  // The printer undoes the change: it multiplies by the scale and adds the origin, 25000 * 2 +
  // 50000 = 100000.
  ctm->originX = centreX;
  ctm->originY = centreY;
  ctm->scaleX = ctm->scaleY = static_cast<float>(factor);
  return true;
}

POINT PCLXLEmitter::xl_convert_point(CONVERSION_CTM const& ctm, POINT p) const {
  return xl_convert_point(ctm, p, POINT{ctm.originX, ctm.originY});
}

// With the previous point as reference the result is a distance, in which the origin of the
// conversion plays no part; only the scale applies. The angle of the conversion is not used.
POINT PCLXLEmitter::xl_convert_point(CONVERSION_CTM const& ctm, POINT p, POINT reference) const {
  double x = static_cast<double>(p.x) - reference.x, y = static_cast<double>(p.y) - reference.y;
  if (ctm.scaleX != 1.0f) x /= ctm.scaleX;
  if (ctm.scaleY != 1.0f) y /= ctm.scaleY;
  auto toLong = [](double v) {
    // Fractions are cut towards zero, so 7233 / 2 = 3616.5 gives 3616 and -3616.5 gives -3616.
    // Values outside a LONG are clamped before the cast, which would be undefined for them.
    v = std::trunc(v);
    return static_cast<LONG>(v < -2147483648.0 ? -2147483648.0 : v > 2147483647.0 ? 2147483647.0 : v);
  };
  return POINT{toLong(x), toLong(y)};
}

// Says which point types can hold v: bit 1 unsigned byte, 2 signed byte, 4 unsigned 16-bit, 8
// signed 16-bit. 200 gives 13, all but the signed byte; -5 gives 10, the two signed types; 70000
// gives 0. Combining the masks of several coordinates with AND leaves the types that suit them
// all.
unsigned PCLXLEmitter::xl_make_typemask(LONG v) {
  if (v < -32768) return 0;
  if (v <= -129) return 8;
  if (v <= -1) return 10;
  if (v <= 127) return 15;
  if (v <= 255) return 13;
  if (v <= 32767) return 12;
  if (v <= 65535) return 4;
  return 0;
}

// Picks the smallest type left in the mask, and the signed one when both of a size are possible:
// 15 gives type 1 with 2 bytes a point, 12 gives type 3 with 4. The size is for a whole point, x
// and y together.
unsigned char PCLXLEmitter::xl_get_type(unsigned mask, int& pointSize) {
  if (mask & 3) {
    pointSize = 2;
    return (mask & 2) ? 1 : 0;
  }
  if (mask & 12) {
    pointSize = 4;
    return (mask & 8) ? 3 : 2;
  }
  pointSize = 0;
  return kNoPointType;
}

// Encodes as many leading points as fit one operator. On entry relative says whether distances may
// be used and current is the pen position; on return they tell the form chosen and the last
// position reached, and taken the number of points encoded. The first loop only finds the common
// type, the second writes with it. The caller continues with the points left over.
ByteBuffer PCLXLEmitter::xl_convert_points_range(int count, POINT const* points, CONVERSION_CTM const& ctm,
                                                 unsigned char& pointType, int& taken, POINT& current, bool& relative,
                                                 bool bezier) const {
  pointType = kNoPointType;
  taken = 0;
  if (count <= 0 || !points) return {};
  int limit = count < kMaxPointsPerOperator ? count : kMaxPointsPerOperator;
  unsigned absMask = 15, relMask = relative ? 15 : 0;
  POINT reference = current;
  for (int k = 0; k < limit; ++k) {
    POINT a = xl_convert_point(ctm, points[k]);
    unsigned nextAbs = absMask & xl_make_typemask(a.x) & xl_make_typemask(a.y);
    unsigned nextRel = 0;
    if (relative) {
      POINT d = xl_convert_point(ctm, points[k], reference);
      nextRel = relMask & xl_make_typemask(d.x) & xl_make_typemask(d.y);
    }
    // The point would leave no type in either form, so the batch ends before it; the masks keep
    // their values for the points already taken.
    if (nextAbs == 0 && nextRel == 0) break;
    absMask = nextAbs;
    relMask = nextRel;
    ++taken;
    // A line's distance counts from the point before it. The three points of a Bezier segment all
    // count from the end of the previous segment, so the reference moves only at each third point.
    if (!bezier || (k + 1) % 3 == 0) reference = points[k];
  }
  if (taken == 0) return {};
  int absSize = 0, relSize = 0;
  unsigned char absType = xl_get_type(absMask, absSize);
  unsigned char relType = relative ? xl_get_type(relMask, relSize) : kNoPointType;
  bool useRelative;
  // Equal sizes go to the relative form. From (1000, 1000) to (1010, 1005) and (1020, 990)
  // absolute positions need 4 bytes a point, while the distances (10, 5) and (10, -15) fit signed
  // bytes, so the result is relative with the bytes 0A 05 0A F1.
  if (relType != kNoPointType && (absType == kNoPointType || relSize <= absSize)) useRelative = true;
  else if (absType != kNoPointType) useRelative = false;
  else {
    taken = -1;
    return {};
  }
  pointType = useRelative ? relType : absType;
  ByteBuffer encoded;
  reference = current;
  for (int k = 0; k < taken; ++k) {
    // Must repeat the conversions and reference steps of the first loop, or a value could fall
    // outside the type chosen there.
    POINT p = useRelative ? xl_convert_point(ctm, points[k], reference) : xl_convert_point(ctm, points[k]);
    if (pointType <= 1) {
      Put8(encoded, static_cast<unsigned>(p.x) & 0xFF);
      Put8(encoded, static_cast<unsigned>(p.y) & 0xFF);
    } else {
      Put16(encoded, static_cast<unsigned>(p.x) & 0xFFFF);
      Put16(encoded, static_cast<unsigned>(p.y) & 0xFFFF);
    }
    if (!bezier || (k + 1) % 3 == 0) reference = points[k];
  }
  // The position is kept in the caller's coordinates, not the converted ones, so it stays valid
  // when the next batch uses another conversion.
  current = reference;
  relative = useRelative;
  return encoded;
}

bool PCLXLEmitter::xl_set_convctm(CONVERSION_CTM const* ctm, ByteBuffer& out) {
  if (!ctm) return false;
  if (IsIdentity(*ctm)) return true;
  // Origin before scale, because the printer applies a later operator within the coordinates set
  // so far: after scaling by 2 an origin of 100 would move the page by 200.
  OriginSteps(ctm->originX, ctm->originY, [&](SHORT x, SHORT y) { xl_setpageorigin(x, y, out); });
  if (ctm->angle != 0) xl_setpagerotation(ctm->angle, out);
  if (ctm->scaleX != 1.0f || ctm->scaleY != 1.0f) xl_setpagescale(ctm->scaleX, ctm->scaleY, out);
  return true;
}

// Undoes xl_set_convctm with the opposite operators in reverse order: scale, angle, origin. Factor
// 2 is answered by 0.5 and origin 50000 by steps that add up to -50000. It must get the same ctm,
// with nothing between the two calls that changes the page's coordinates.
bool PCLXLEmitter::xl_restore_convctm(CONVERSION_CTM const* ctm, ByteBuffer& out) {
  if (!ctm) return false;
  if (IsIdentity(*ctm)) return true;
  if (ctm->scaleX != 1.0f || ctm->scaleY != 1.0f) xl_setpagescale(1.0f / ctm->scaleX, 1.0f / ctm->scaleY, out);
  if (ctm->angle != 0) xl_setpagerotation(-ctm->angle, out);
  OriginSteps(-ctm->originX, -ctm->originY, [&](SHORT x, SHORT y) { xl_setpageorigin(x, y, out); });
  return true;
}

// Length of the vector (a, b) without a square root, by repeated correction of the larger side.
// For 3 and 4, p goes from 4 to 4.9863 and then to about 5, while q shrinks from 3 to 0.3699 in
// the first round. Only the ratio q / p is squared, so large inputs do not overflow on the way.
float PCLXLEmitter::fHypot(float a, float b) {
  float p = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
  float q = std::fabs(a) > std::fabs(b) ? std::fabs(b) : std::fabs(a);
  // Also covers two zeros, where q / p below would divide zero by zero.
  if (q == 0.0f) return p;
  for (int round = 0; round < 3; ++round) {
    float r = (q / p) * (q / p);
    float s = r / (4.0f + r);
    p = p + 2.0f * s * p;
    q = s * q;
  }
  return p;
}

bool PCLXLEmitter::xl_setcoordinate(E_PAPER_DIRECTION direction, XFORM const& xform, ByteBuffer& out) {
  LONG rotation = 0;
  float sx, sy;
  // No exchange of the axes: the diagonal holds the scales, and two negative ones are a half turn.
  if (xform.eM12 == 0.0f && xform.eM21 == 0.0f) {
    rotation = xform.eM11 < 0.0f && xform.eM22 < 0.0f ? 180 : 0;
    sx = std::fabs(xform.eM11);
    sy = std::fabs(xform.eM22);
  } else if (xform.eM11 == 0.0f && xform.eM22 == 0.0f) {
    // The axes are exchanged, so the scales stand off the diagonal. eM12 = 2 and eM21 = -2 give
    // 270 degrees with both scales 2; other signs give 90.
    rotation = xform.eM12 > 0.0f && xform.eM21 < 0.0f ? 270 : 90;
    sx = std::fabs(xform.eM12);
    sy = std::fabs(xform.eM21);
  } else {
    sx = fHypot(xform.eM11, xform.eM12);
    sy = fHypot(xform.eM21, xform.eM22);
  }
  LONG paper = direction == ePaper180 ? 180 : direction == ePaper90 ? 90 : direction == ePaper270 ? 270 : 0;
  // The paper direction and the matrix's own rotation are sent apart, one before SetPageDefaultCTM
  // and one at the end. The origin is cut to whole units, so an eDx of 10.7 becomes 10.
  xl_setpagerotation(paper, out);
  xl_setpagedefaultctm(out);
  xl_setpageorigin(static_cast<LONG>(xform.eDx), static_cast<LONG>(xform.eDy), out);
  xl_setpagescale(sx, sy, out);
  return xl_setpagerotation(rotation, out);
}

// ---- drawing operators ----

// Range-checks the points, writes the operator inside the conversion, and undoes it.
bool PCLXLEmitter::ConvertedShape(int count, POINT* points, unsigned char op, POINT const* corner, bool withArc,
                                  ByteBuffer& out) {
  CONVERSION_CTM ctm;
  // The points are changed in place, which is why callers pass local copies. Box, arc ends and
  // corner have to go through the same conversion to stay in proportion.
  if (!xl_check_range(count, points, &ctm)) return false;
  xl_set_convctm(&ctm, out);
  if (op == pclxl::SetCursor) {
    PointAttribute(points[0], pclxl::Point, out);
  } else {
    BoxAttribute(points[0], points[1], out);
    if (withArc) {
      PointAttribute(points[2], pclxl::StartPoint, out);
      PointAttribute(points[3], pclxl::EndPoint, out);
    }
    if (corner) {
      // The corner is a size, not a position, so it is scaled but not shifted by the origin: with
      // factor 2 a corner of 300 by 100 becomes 150 by 50, and then fits in bytes.
      LONG cx = static_cast<LONG>(corner->x / ctm.scaleX), cy = static_cast<LONG>(corner->y / ctm.scaleY);
      if (static_cast<WORD>(cx) <= 255 && static_cast<WORD>(cy) <= 255)
        xl_data_ubyte_xy(static_cast<unsigned char>(cx), static_cast<unsigned char>(cy), out);
      else
        xl_data_uint16_xy(static_cast<WORD>(cx), static_cast<WORD>(cy), out);
      xl_attribute(pclxl::EllipseDimension, out);
    }
  }
  Operator(op, out);
  // Restored at once, so that the next operator finds the coordinates the caller set; a cached
  // clip rectangle is lost whenever the conversion was not the identity.
  return xl_restore_convctm(&ctm, out);
}

bool PCLXLEmitter::xl_setcursor(POINT p, ByteBuffer& out) { return ConvertedShape(1, &p, pclxl::SetCursor, nullptr, false, out); }
bool PCLXLEmitter::xl_setcursorrel(POINT p, ByteBuffer& out) {
  PointAttribute(p, pclxl::Point, out);
  return Operator(pclxl::SetCursorRel, out);
}
bool PCLXLEmitter::xl_newpath(ByteBuffer& out) { return Operator(pclxl::NewPath, out); }
bool PCLXLEmitter::xl_closesubpath(ByteBuffer& out) { return Operator(pclxl::CloseSubPath, out); }
bool PCLXLEmitter::xl_paintpath(ByteBuffer& out) { return Operator(pclxl::PaintPath, out); }
bool PCLXLEmitter::xl_linepath(POINT end, ByteBuffer& out) {
  PointAttribute(end, pclxl::EndPoint, out);
  return Operator(pclxl::LinePath, out);
}

// NumberOfPoints, PointType, the operator and the points as embedded data.
static bool EncodedPath(PCLXLEmitter& e, WORD count, unsigned char const* data, unsigned char type, unsigned char op,
                        ByteBuffer& out) {
  // Types 0 and 1 hold a point in two bytes, 2 and 3 in four: 100 points of type 3 are 400 bytes.
  // The size must match what xl_convert_points_range encoded for the same type.
  DWORD size = count * static_cast<DWORD>(type <= 1 ? 2 : 4);
  e.xl_data_uint16(count, out);
  e.xl_attribute(pclxl::NumberOfPoints, out);
  e.xl_data_ubyte(type, out);
  e.xl_attribute(pclxl::PointType, out);
  e.xl_tag(op, out);
  return e.xl_embeddeddata(size, data, out);
}

bool PCLXLEmitter::xl_linepath(WORD count, unsigned char const* data, unsigned char type, bool relative, ByteBuffer& out) {
  return EncodedPath(*this, count, data, type, relative ? pclxl::LineRelPath : pclxl::LinePath, out);
}
bool PCLXLEmitter::xl_bezierpath(WORD count, unsigned char const* data, unsigned char type, bool relative, ByteBuffer& out) {
  return EncodedPath(*this, count, data, type, relative ? pclxl::BezierRelPath : pclxl::BezierPath, out);
}

// Splits a list of any length into operators. Each batch encodes what fits, is written inside its
// own conversion and moves current to its last point. If the points cannot be encoded it returns
// false, and batches written before that remain in out.
bool PCLXLEmitter::PointList(int count, POINT const* points, POINT& current, bool bezier, ByteBuffer& out) {
  if (count <= 0 || !points) return true;
  CONVERSION_CTM ctm;
  bool recentred = false;
  bool moved = false;
  int done = 0;
  while (done < count) {
    int left = count - done;
    // A Bezier segment needs three points; a rest of one or two is refused, so count has to be a
    // multiple of three.
    if (bezier && left < 3) return false;
    unsigned char type = kNoPointType;
    int taken = 0;
    // Works on a copy, so an attempt that is thrown away leaves current at the last point written.
    POINT probe = current;
    bool relative = true;
    ByteBuffer encoded = xl_convert_points_range(left, points + done, ctm, type, taken, probe, relative, bezier);
    if (taken < 0) return false;
    if (!bezier) {
      if (taken == 0) {
        if (moved) return false;
        // Not even one point fits, so the origin moves onto it. Its absolute position is then (0,
        // 0), and the retry takes at least that point. The new origin stays for later batches, and
        // moved keeps a retry without success from looping.
        ctm.originX = points[done].x;
        ctm.originY = points[done].y;
        moved = true;
        continue;
      }
      moved = false;
    } else {
      if (taken == 0) return false;
      if (taken < 3) {
        if (recentred) return false;
        // Not one whole segment fits. xl_check_range finds an origin and scale for these three
        // points; it changes the copy, while the retry encodes the original points through the
        // ctm. recentred allows this once for a segment.
        POINT copy[3] = {points[done], points[done + 1], points[done + 2]};
        if (!xl_check_range(3, copy, &ctm)) return false;
        recentred = true;
        continue;
      }
      // Only whole segments may be written: 8 points taken leave 6, and the 2 others go to the
      // next batch.
      int whole = taken / 3 * 3;
      if (whole != taken) {
        // The first call moved probe and chose a form for the longer run, so both are set back
        // before the shorter one is encoded.
        probe = current;
        relative = true;
        encoded = xl_convert_points_range(whole, points + done, ctm, type, taken, probe, relative, true);
        if (taken != whole) return false;
      }
      recentred = false;
    }
    xl_set_convctm(&ctm, out);
    if (bezier) xl_bezierpath(static_cast<WORD>(taken), encoded.data(), type, relative, out);
    else xl_linepath(static_cast<WORD>(taken), encoded.data(), type, relative, out);
    xl_restore_convctm(&ctm, out);
    current = probe;
    done += taken;
  }
  return true;
}

// current is the pen position before the call and the last point after it; it must match the
// printer's cursor, because relative points count from there.
bool PCLXLEmitter::xl_linepath(int count, POINT const* points, POINT& current, ByteBuffer& out) {
  return PointList(count, points, current, false, out);
}
bool PCLXLEmitter::xl_bezierpath(int count, POINT const* points, POINT& current, ByteBuffer& out) {
  return PointList(count, points, current, true, out);
}

bool PCLXLEmitter::xl_bezierpath(POINT c1, POINT c2, POINT end, ByteBuffer& out) {
  PointAttribute(c1, pclxl::ControlPoint1, out);
  PointAttribute(c2, pclxl::ControlPoint2, out);
  PointAttribute(end, pclxl::EndPoint, out);
  return Operator(pclxl::BezierPath, out);
}

bool PCLXLEmitter::xl_arcpath(POINT p1, POINT p2, POINT start, POINT end, unsigned char direction, ByteBuffer& out) {
  // Coordinates are written without a range check and must fit 16 bits, here as in the chord and
  // ellipse methods.
  BoxAttribute(p1, p2, out);
  PointAttribute(start, pclxl::StartPoint, out);
  PointAttribute(end, pclxl::EndPoint, out);
  if (direction != 1) {
    xl_data_ubyte(direction, out);
    xl_attribute(pclxl::ArcDirection, out);
  }
  return Operator(pclxl::ArcPath, out);
}

bool PCLXLEmitter::xl_chord(POINT p1, POINT p2, POINT start, POINT end, ByteBuffer& out) {
  BoxAttribute(p1, p2, out);
  PointAttribute(start, pclxl::StartPoint, out);
  PointAttribute(end, pclxl::EndPoint, out);
  return Operator(pclxl::Chord, out);
}
bool PCLXLEmitter::xl_chordpath(POINT p1, POINT p2, POINT start, POINT end, ByteBuffer& out) {
  BoxAttribute(p1, p2, out);
  PointAttribute(start, pclxl::StartPoint, out);
  PointAttribute(end, pclxl::EndPoint, out);
  return Operator(pclxl::ChordPath, out);
}
bool PCLXLEmitter::xl_ellipse(POINT p1, POINT p2, ByteBuffer& out) {
  BoxAttribute(p1, p2, out);
  return Operator(pclxl::Ellipse, out);
}
bool PCLXLEmitter::xl_ellipsepath(POINT p1, POINT p2, ByteBuffer& out) {
  BoxAttribute(p1, p2, out);
  return Operator(pclxl::EllipsePath, out);
}
bool PCLXLEmitter::xl_pie(POINT p1, POINT p2, POINT start, POINT end, ByteBuffer& out) {
  POINT points[4] = {p1, p2, start, end};
  return ConvertedShape(4, points, pclxl::Pie, nullptr, true, out);
}
bool PCLXLEmitter::xl_rectangle(POINT p1, POINT p2, ByteBuffer& out) {
  POINT points[2] = {p1, p2};
  return ConvertedShape(2, points, pclxl::Rectangle, nullptr, false, out);
}
bool PCLXLEmitter::xl_rectanglepath(POINT p1, POINT p2, ByteBuffer& out) {
  POINT points[2] = {p1, p2};
  return ConvertedShape(2, points, pclxl::RectanglePath, nullptr, false, out);
}
bool PCLXLEmitter::xl_roundrectangle(POINT p1, POINT p2, POINT corner, ByteBuffer& out) {
  POINT points[2] = {p1, p2};
  return ConvertedShape(2, points, pclxl::RoundRectangle, &corner, false, out);
}
bool PCLXLEmitter::xl_roundrectanglepath(POINT p1, POINT p2, POINT corner, ByteBuffer& out) {
  POINT points[2] = {p1, p2};
  return ConvertedShape(2, points, pclxl::RoundRectanglePath, &corner, false, out);
}

// ---- raster operators ----

bool PCLXLEmitter::xl_beginimage(unsigned char mapping, unsigned char depth, WORD srcW, WORD srcH, WORD dstW, WORD dstH,
                                 ByteBuffer& out) {
  xl_data_ubyte(mapping, out);
  xl_attribute(pclxl::ColorMapping, out);
  xl_data_ubyte(depth, out);
  xl_attribute(pclxl::ColorDepth, out);
  xl_data_uint16(srcW, out);
  xl_attribute(pclxl::SourceWidth, out);
  xl_data_uint16(srcH, out);
  xl_attribute(pclxl::SourceHeight, out);
  xl_data_uint16_xy(dstW, dstH, out);
  xl_attribute(pclxl::DestinationSize, out);
  return Operator(pclxl::BeginImage, out);
}

// StartLine, BlockHeight, CompressMode, PadBytesMultiple (unless 0 or 4), the operator, then the
// embedded-data header.
static void BlockHeader(PCLXLEmitter& e, unsigned char op, WORD startLine, WORD blockHeight, unsigned char compress,
                        unsigned char pad, DWORD length, ByteBuffer& out) {
  e.xl_data_uint16(startLine, out);
  e.xl_attribute(pclxl::StartLine, out);
  e.xl_data_uint16(blockHeight, out);
  e.xl_attribute(pclxl::BlockHeight, out);
  e.xl_data_ubyte(compress, out);
  e.xl_attribute(pclxl::CompressMode, out);
  // 4 is what the printer assumes without the attribute, and 0 is treated the same way.
  if (pad != 0 && pad != 4) {
    e.xl_data_ubyte(pad, out);
    e.xl_attribute(pclxl::PadBytesMultiple, out);
  }
  e.xl_tag(op, out);
  e.xl_embeddeddata_hdr(length, out);
}

// For data that arrives in pieces: length is the total, and calls of xl_readimage_data must then
// add exactly that many bytes before another operator is written.
bool PCLXLEmitter::xl_readimage_hdr(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad,
                                    DWORD length, ByteBuffer& out) {
  BlockHeader(*this, pclxl::ReadImage, startLine, blockHeight, compress, pad, length, out);
  return true;
}
bool PCLXLEmitter::xl_readimage(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad,
                                DWORD length, unsigned char const* data, ByteBuffer& out) {
  xl_readimage_hdr(startLine, blockHeight, compress, pad, length, out);
  return xl_readimage_data(length, data, out);
}
bool PCLXLEmitter::xl_endimage(ByteBuffer& out) { return Operator(pclxl::EndImage, out); }
bool PCLXLEmitter::xl_beginrastpattern(unsigned char mapping, unsigned char depth, WORD srcW, WORD srcH, WORD dstW,
                                       WORD dstH, SHORT id, unsigned char persistence, ByteBuffer& out) {
  xl_data_ubyte(mapping, out);
  xl_attribute(pclxl::ColorMapping, out);
  xl_data_ubyte(depth, out);
  xl_attribute(pclxl::ColorDepth, out);
  xl_data_uint16(srcW, out);
  xl_attribute(pclxl::SourceWidth, out);
  xl_data_uint16(srcH, out);
  xl_attribute(pclxl::SourceHeight, out);
  xl_data_uint16_xy(dstW, dstH, out);
  xl_attribute(pclxl::DestinationSize, out);
  xl_data_sint16(id, out);
  xl_attribute(pclxl::PatternDefineID, out);
  xl_data_ubyte(persistence, out);
  xl_attribute(pclxl::PatternPersistence, out);
  return Operator(pclxl::BeginRastPattern, out);
}
bool PCLXLEmitter::xl_readrastpattern_hdr(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad,
                                          DWORD length, ByteBuffer& out) {
  BlockHeader(*this, pclxl::ReadRastPattern, startLine, blockHeight, compress, pad, length, out);
  return true;
}
bool PCLXLEmitter::xl_readrastpattern(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad,
                                      DWORD length, unsigned char const* data, ByteBuffer& out) {
  xl_readrastpattern_hdr(startLine, blockHeight, compress, pad, length, out);
  return xl_embeddeddata_data(length, data, out);
}
bool PCLXLEmitter::xl_readrastpattern_data(ByteBuffer const& data, ByteBuffer& out) {
  return xl_embeddeddata_data(static_cast<DWORD>(data.size()), data.data(), out);
}
bool PCLXLEmitter::xl_endrastpattern(ByteBuffer& out) { return Operator(pclxl::EndRastPattern, out); }
bool PCLXLEmitter::xl_beginscan(ByteBuffer& out) { return Operator(pclxl::BeginScan, out); }
bool PCLXLEmitter::xl_endscan(ByteBuffer& out) { return Operator(pclxl::EndScan, out); }
bool PCLXLEmitter::xl_scanlinerel(WORD count, ByteBuffer& out) {
  if (count >= 2) {
    xl_data_uint16(count, out);
    xl_attribute(pclxl::NumberOfScanLines, out);
  }
  return Operator(pclxl::ScanLineRel, out);
}

bool PCLXLEmitter::xl_scanlinerel_data(WORD startX, WORD startY, WORD count, WORD const* pairs, ByteBuffer& out) {
  bool wide = false;
  for (DWORD i = 0; pairs && i < 2u * count; ++i) wide = wide || pairs[i] >= 256;
  ByteBuffer line;
  // The line is built apart because its length has to be written in front of it. With two
  // byte-sized pairs it is 1 + 2 + 2 + 2 + 1 + 4 = 12 bytes.
  Put8(line, 3);
  Put16(line, startX);
  Put16(line, startY);
  Put16(line, count);
  Put8(line, wide ? 2 : 0);
  for (DWORD i = 0; pairs && i < 2u * count; ++i) wide ? Put16(line, pairs[i]) : Put8(line, pairs[i]);
  return xl_embeddeddata(static_cast<DWORD>(line.size()), line.data(), out);
}

// Turns pairs of start and end into pairs of gap and length. With startX 100, (110, 120) and (130,
// 135) become (10, 10) and (10, 5). The pairs must be ordered from left to right without overlap,
// because a negative gap would wrap round in 16 bits.
bool PCLXLEmitter::xl_scanline_data(WORD startX, WORD startY, WORD count, WORD const* pairs, ByteBuffer& out) {
  std::vector<WORD> relative(2u * count);
  WORD previousEnd = startX;
  for (DWORD i = 0; pairs && i < count; ++i) {
    relative[2 * i] = static_cast<WORD>(pairs[2 * i] - previousEnd);
    relative[2 * i + 1] = static_cast<WORD>(pairs[2 * i + 1] - pairs[2 * i]);
    previousEnd = pairs[2 * i + 1];
  }
  return xl_scanlinerel_data(startX, startY, count, pairs ? relative.data() : nullptr, out);
}

// ---- fonts and text ----

bool PCLXLEmitter::xl_BeginFontHeader(CXString const& name, ByteBuffer& out) {
  StringArray(name, out);
  xl_attribute(pclxl::FontName, out);
  xl_data_ubyte(0, out);
  xl_attribute(pclxl::FontFormat, out);
  return Operator(pclxl::BeginFontHeader, out);
}
bool PCLXLEmitter::xl_ReadFontHeader(WORD length, unsigned char const* data, ByteBuffer& out) {
  // The length appears twice, as an attribute and in the embedded data header; a WORD limits one
  // call to 65535 bytes, and a longer header takes several calls.
  xl_data_uint16(length, out);
  xl_attribute(pclxl::FontHeaderLength, out);
  Operator(pclxl::ReadFontHeader, out);
  return xl_embeddeddata(length, data, out);
}
bool PCLXLEmitter::xl_EndFontHeader(ByteBuffer& out) { return Operator(pclxl::EndFontHeader, out); }
bool PCLXLEmitter::xl_BeginChar(CXString const& name, ByteBuffer& out) {
  StringArray(name, out);
  xl_attribute(pclxl::FontName, out);
  return Operator(pclxl::BeginChar, out);
}
bool PCLXLEmitter::xl_ReadChar(WORD code, DWORD length, unsigned char const* data, ByteBuffer& out) {
  xl_data_uint16(code, out);
  xl_attribute(pclxl::CharCode, out);
  xl_data_uint32(length, out);
  xl_attribute(pclxl::CharDataSize, out);
  Operator(pclxl::ReadChar, out);
  return xl_embeddeddata(length, data, out);
}
bool PCLXLEmitter::xl_EndChar(ByteBuffer& out) { return Operator(pclxl::EndChar, out); }
bool PCLXLEmitter::xl_RemoveFont(CXString const& name, ByteBuffer& out) {
  StringArray(name, out);
  xl_attribute(pclxl::FontName, out);
  return Operator(pclxl::RemoveFont, out);
}

bool PCLXLEmitter::xl_SetFont(CXString const& name, float size, WORD symbolSet, ByteBuffer& out) {
  // The cached font is relied on only after text has been written since the last reset; until then
  // an equal font is sent again. Name, size and symbol set go together, so a change of one sends
  // the three.
  if (!m_fontUnknown && size == m_fontSize && symbolSet == m_symbolSet && name == m_fontName) return true;
  StringArray(name, out);
  xl_attribute(pclxl::FontName, out);
  xl_data_real32(size, out);
  xl_attribute(pclxl::CharSize, out);
  xl_data_uint16(symbolSet, out);
  xl_attribute(pclxl::SymbolSet, out);
  Operator(pclxl::SetFont, out);
  m_fontName = name;
  m_fontSize = size;
  m_symbolSet = symbolSet;
  return true;
}

bool PCLXLEmitter::xl_SetCharAngle(SHORT angle, ByteBuffer& out) {
  if (!m_fontUnknown && angle == m_charAngle) return true;
  xl_data_uint16(static_cast<WORD>(angle), out);
  xl_attribute(pclxl::CharAngle, out);
  Operator(pclxl::SetCharAngle, out);
  m_charAngle = angle;
  return true;
}

// The angle again after a new scale or shear, so that it applies on top of them.
static void RepeatAngle(PCLXLEmitter& e, bool known, SHORT angle, ByteBuffer& out) {
  if (!known) return;
  e.xl_data_uint16(static_cast<WORD>(angle), out);
  e.xl_attribute(pclxl::CharAngle, out);
  e.xl_tag(pclxl::SetCharAngle, out);
}

bool PCLXLEmitter::xl_SetCharScale(float x, float y, ByteBuffer& out) {
  if (!m_fontUnknown && x == m_charScaleX && y == m_charScaleY) return true;
  xl_data_real32_xy(x, y, out);
  xl_attribute(pclxl::CharScale, out);
  Operator(pclxl::SetCharScale, out);
  // Repeats the cached angle only when it is known; before the first text after a reset nothing is
  // repeated, here and in xl_SetCharShear.
  RepeatAngle(*this, !m_fontUnknown, m_charAngle, out);
  m_charScaleX = x;
  m_charScaleY = y;
  return true;
}

bool PCLXLEmitter::xl_SetCharShear(float x, float y, ByteBuffer& out) {
  if (!m_fontUnknown && x == m_charShearX && y == m_charShearY) return true;
  xl_data_real32_xy(x, y, out);
  xl_attribute(pclxl::CharShear, out);
  Operator(pclxl::SetCharShear, out);
  RepeatAngle(*this, !m_fontUnknown, m_charAngle, out);
  m_charShearX = x;
  m_charShearY = y;
  return true;
}

bool PCLXLEmitter::xl_SetCharBoldValue(float v, ByteBuffer& out) {
  if (!m_fontUnknown && v == m_boldValue) return true;
  xl_data_real32(v, out);
  xl_attribute(pclxl::CharBoldValue, out);
  Operator(pclxl::SetCharBoldValue, out);
  m_boldValue = v;
  return true;
}

bool PCLXLEmitter::xl_SetCharSubMode(DWORD length, unsigned char const* data, ByteBuffer& out) {
  unsigned char first = length && data ? data[0] : 0;
  if (!m_fontUnknown && first == m_subMode) return true;
  xl_data_ubyte_array(length, data, out);
  xl_attribute(pclxl::CharSubModeArray, out);
  Operator(pclxl::SetCharSubMode, out);
  m_subMode = first;
  return true;
}

bool PCLXLEmitter::xl_SetCharAttributes(unsigned char mode, ByteBuffer& out) {
  if (!m_fontUnknown && mode == m_writingMode) return true;
  xl_data_ubyte(mode, out);
  xl_attribute(pclxl::WritingMode, out);
  Operator(pclxl::SetCharAttributes, out);
  m_writingMode = mode;
  return true;
}

// withX and withY decide whether a spacing array is sent. A set flag needs an array of count
// values, since the header announces count even when the pointer is null. Codes go out as 16-bit
// values, whatever their size.
bool PCLXLEmitter::TextOperator(unsigned char op, WORD count, WORD const* codes, bool withX, bool withY,
                                SHORT const* xSpacing, SHORT const* ySpacing, ByteBuffer& out) {
  xl_data_uint16_array(count, codes, out);
  xl_attribute(pclxl::TextData, out);
  if (withX) {
    xl_data_sint16_array(count, xSpacing, out);
    xl_attribute(pclxl::XSpacingData, out);
  }
  if (withY) {
    xl_data_sint16_array(count, ySpacing, out);
    xl_attribute(pclxl::YSpacingData, out);
  }
  Operator(op, out);
  // From here on the font setters may skip values equal to the cached ones, until xl_initfontcgs
  // runs again.
  m_fontUnknown = false;
  return true;
}

bool PCLXLEmitter::xl_Text(WORD count, WORD const* codes, bool withX, bool withY, SHORT const* xSpacing,
                           SHORT const* ySpacing, ByteBuffer& out) {
  return TextOperator(pclxl::Text, count, codes, withX, withY, xSpacing, ySpacing, out);
}
bool PCLXLEmitter::xl_TextPath(WORD count, WORD const* codes, bool withX, bool withY, SHORT const* xSpacing,
                               SHORT const* ySpacing, ByteBuffer& out) {
  return TextOperator(pclxl::TextPath, count, codes, withX, withY, xSpacing, ySpacing, out);
}

// ---- session, page, streams, comments ----

bool PCLXLEmitter::xl_beginsession(WORD unitsX, WORD unitsY, unsigned char measure, unsigned char errorReport,
                                   ByteBuffer& out) {
  xl_data_uint16_xy(unitsX, unitsY, out);
  xl_attribute(pclxl::UnitsPerMeasure, out);
  xl_data_ubyte(measure, out);
  xl_attribute(pclxl::Measure, out);
  xl_data_ubyte(errorReport, out);
  xl_attribute(pclxl::ErrorReport, out);
  return Operator(pclxl::BeginSession, out);
}
bool PCLXLEmitter::xl_endsession(ByteBuffer& out) { return Operator(pclxl::EndSession, out); }
bool PCLXLEmitter::xl_opendatasource(unsigned char sourceType, unsigned char dataOrg, ByteBuffer& out) {
  xl_data_ubyte(sourceType, out);
  xl_attribute(pclxl::SourceType, out);
  xl_data_ubyte(dataOrg, out);
  xl_attribute(pclxl::DataOrg, out);
  return Operator(pclxl::OpenDataSource, out);
}
bool PCLXLEmitter::xl_closedatasource(ByteBuffer& out) { return Operator(pclxl::CloseDataSource, out); }

// Orientation and MediaSource, each left out when bit 15 of its argument is set.
static void PageHead(PCLXLEmitter& e, WORD orientation, WORD source, ByteBuffer& out) {
  if (!(orientation & 0x8000)) {
    e.xl_data_ubyte(static_cast<unsigned char>(orientation), out);
    e.xl_attribute(pclxl::Orientation, out);
  }
  if (!(source & 0x8000)) {
    e.xl_data_ubyte(static_cast<unsigned char>(source), out);
    e.xl_attribute(pclxl::MediaSource, out);
  }
}

// Shared ending of the three xl_beginpage forms, which differ only in how the media size is given.
// BeginPage has to come last, after the attributes that PageHead and the caller wrote.
bool PCLXLEmitter::PageTail(CXString const& mediaType, WORD destination, bool duplex, WORD binding, WORD side,
                            ByteBuffer& out) {
  if (std::vector<char> const type = Narrow(mediaType); !type.empty()) {
    TextArray(type, out);
    xl_attribute(pclxl::MediaType, out);
  }
  if (!(destination & 0x8000)) {
    xl_data_ubyte(static_cast<unsigned char>(destination), out);
    xl_attribute(pclxl::MediaDestination, out);
  }
  // Without duplex, binding and side are ignored and the simplex mode is 0. With duplex the side
  // may still be left open through bit 15.
  if (!duplex) {
    xl_data_ubyte(0, out);
    xl_attribute(pclxl::SimplexPageMode, out);
  } else {
    xl_data_ubyte(static_cast<unsigned char>(binding), out);
    xl_attribute(pclxl::DuplexPageMode, out);
    if (!(side & 0x8000)) {
      xl_data_ubyte(static_cast<unsigned char>(side), out);
      xl_attribute(pclxl::DuplexPageSide, out);
    }
  }
  return Operator(pclxl::BeginPage, out);
}

bool PCLXLEmitter::xl_beginpage(WORD orientation, WORD source, WORD mediaSize, CXString const& mediaType,
                                WORD destination, bool duplex, WORD binding, WORD side, ByteBuffer& out) {
  PageHead(*this, orientation, source, out);
  if (!(mediaSize & 0x8000)) {
    xl_data_ubyte(static_cast<unsigned char>(mediaSize), out);
    xl_attribute(pclxl::MediaSize, out);
  }
  return PageTail(mediaType, destination, duplex, binding, side, out);
}

bool PCLXLEmitter::xl_beginpage(WORD orientation, WORD source, CXString const& mediaSize, CXString const& mediaType,
                                WORD destination, bool duplex, WORD binding, WORD side, ByteBuffer& out) {
  PageHead(*this, orientation, source, out);
  if (std::vector<char> const size = Narrow(mediaSize); !size.empty()) {
    TextArray(size, out);
    xl_attribute(pclxl::MediaSize, out);
  }
  return PageTail(mediaType, destination, duplex, binding, side, out);
}

bool PCLXLEmitter::xl_beginpage(WORD orientation, WORD source, float width, float height, unsigned char units,
                                CXString const& mediaType, WORD destination, bool duplex, WORD binding, WORD side,
                                ByteBuffer& out) {
  PageHead(*this, orientation, source, out);
  xl_data_real32_xy(width, height, out);
  xl_attribute(pclxl::CustomMediaSize, out);
  xl_data_ubyte(units, out);
  xl_attribute(pclxl::CustomMediaSizeUnits, out);
  return PageTail(mediaType, destination, duplex, binding, side, out);
}

bool PCLXLEmitter::xl_endpage(WORD copies, ByteBuffer& out) {
  if (copies != 0) {
    xl_data_uint16(copies, out);
    xl_attribute(pclxl::PageCopies, out);
  }
  return Operator(pclxl::EndPage, out);
}

bool PCLXLEmitter::NamedStream(CXString const& name, unsigned char op, ByteBuffer& out) {
  std::vector<char> bytes = Narrow(name);
  // A stream is addressed by its name, so an empty one is refused, as is one too long for the
  // uint16 count. Nothing has been written at this point.
  if (bytes.empty() || bytes.size() > 0xFFFF) return false;
  xl_data_stream_array(static_cast<WORD>(bytes.size()), reinterpret_cast<unsigned char const*>(bytes.data()), out);
  xl_attribute(pclxl::StreamName, out);
  return xl_tag(op, out);
}

bool PCLXLEmitter::xl_beginstream(CXString const& name, ByteBuffer& out) { return NamedStream(name, pclxl::BeginStream, out); }
// Writes the announced length and the operator only; the caller adds the stream's bytes after it.
bool PCLXLEmitter::xl_readstream(DWORD length, ByteBuffer& out) {
  xl_data_uint32(length, out);
  xl_attribute(pclxl::StreamDataLength, out);
  return Operator(pclxl::ReadStream, out);
}
bool PCLXLEmitter::xl_endstream(ByteBuffer& out) { return Operator(pclxl::EndStream, out); }
bool PCLXLEmitter::xl_execstream(CXString const& name, ByteBuffer& out) { return NamedStream(name, pclxl::ExecStream, out); }
bool PCLXLEmitter::xl_removestream(CXString const& name, ByteBuffer& out) { return NamedStream(name, pclxl::RemoveStream, out); }
bool PCLXLEmitter::xl_comment(CXString const& text, ByteBuffer& out) {
  std::vector<char> const bytes = Narrow(text);
  // An empty comment is a success without output, unlike an empty stream name.
  if (bytes.empty()) return true;
  TextArray(bytes, out);
  xl_attribute(pclxl::CommentData, out);
  return Operator(pclxl::Comment, out);
}
