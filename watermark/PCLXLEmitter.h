// PCLXLEmitter: PCL XL operators and data written into a byte buffer, with a cache of the
// printer's graphics state, coordinate conversion of 32-bit values and compact point lists.
#pragma once

#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"
#include "tlmwin/ui.h"

/// One emitter follows one printer's state; every operation appends to `out` and answers false
/// only for a refused argument or a list it cannot encode (bytes of earlier complete operators
/// stay in `out`). Texts (names, media, comments) are written in one code page, taken when the
/// emitter is made: one emitter serves one job's stream, in which the host's code page holds.
class PCLXLEmitter {
 public:
  /// A temporary change of the page coordinate system around one operator.
  struct CONVERSION_CTM {
    LONG originX = 0;
    LONG originY = 0;
    SHORT angle = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
  };
  enum E_PAPER_DIRECTION { ePaperDefault = 0, ePaper180 = 2, ePaper90 = 3, ePaper270 = 4 };

  /// An emitter that writes texts in the host's ANSI code page as it is now.
  PCLXLEmitter();
  /// An emitter that writes texts in `codePage` (a caller that makes several emitters for one
  /// job asks the host once).
  explicit PCLXLEmitter(UINT codePage);
  PCLXLEmitter(PCLXLEmitter const&) = default;
  PCLXLEmitter& operator=(PCLXLEmitter const&) = default;
  ~PCLXLEmitter() = default;

  /// Forgets the printer's state, so that the next setters write again.
  void xl_initcgs();
  void xl_initfontcgs();

  // Data writers: the type tag, then the values.
  bool xl_data_ubyte(unsigned char v, ByteBuffer& out);
  bool xl_data_uint16(WORD v, ByteBuffer& out);
  bool xl_data_uint32(DWORD v, ByteBuffer& out);
  bool xl_data_sint16(SHORT v, ByteBuffer& out);
  bool xl_data_sint32(LONG v, ByteBuffer& out);
  bool xl_data_real32(float v, ByteBuffer& out);
  bool xl_data_ubyte_xy(unsigned char x, unsigned char y, ByteBuffer& out);
  bool xl_data_uint16_xy(WORD x, WORD y, ByteBuffer& out);
  bool xl_data_uint32_xy(DWORD x, DWORD y, ByteBuffer& out);
  bool xl_data_sint16_xy(SHORT x, SHORT y, ByteBuffer& out);
  bool xl_data_sint32_xy(LONG x, LONG y, ByteBuffer& out);
  bool xl_data_real32_xy(float x, float y, ByteBuffer& out);
  bool xl_data_ubyte_box(unsigned char a, unsigned char b, unsigned char c, unsigned char d, ByteBuffer& out);
  bool xl_data_uint16_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out);
  bool xl_data_sint16_box(SHORT a, SHORT b, SHORT c, SHORT d, ByteBuffer& out);
  bool xl_data_ubyte_array_hdr(DWORD count, ByteBuffer& out);
  bool xl_data_uint16_array_hdr(DWORD count, ByteBuffer& out);
  bool xl_data_sint16_array_hdr(DWORD count, ByteBuffer& out);
  bool xl_data_ubyte_array_data(DWORD count, unsigned char const* data, ByteBuffer& out);
  bool xl_data_uint16_array_data(DWORD count, WORD const* data, ByteBuffer& out);
  bool xl_data_sint16_array_data(DWORD count, SHORT const* data, ByteBuffer& out);
  bool xl_data_ubyte_array(DWORD count, unsigned char const* data, ByteBuffer& out);
  bool xl_data_uint16_array(DWORD count, WORD const* data, ByteBuffer& out);
  bool xl_data_sint16_array(DWORD count, SHORT const* data, ByteBuffer& out);
  bool xl_data_stream_array_hdr(WORD count, ByteBuffer& out);
  bool xl_data_stream_array(WORD count, unsigned char const* data, ByteBuffer& out);
  bool xl_data_u16or8_xy(WORD x, WORD y, ByteBuffer& out);
  bool xl_data_u16or8_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out);
  bool xl_data_s16or8_xy(SHORT x, SHORT y, ByteBuffer& out);
  bool xl_data_s16or8_box(SHORT a, SHORT b, SHORT c, SHORT d, ByteBuffer& out);
  bool xl_embeddeddata_hdr(DWORD length, ByteBuffer& out);
  bool xl_embeddeddata_data(DWORD length, unsigned char const* data, ByteBuffer& out);
  bool xl_embeddeddata(DWORD length, unsigned char const* data, ByteBuffer& out);
  bool xl_attribute(unsigned id, ByteBuffer& out);
  bool xl_tag(unsigned char tag, ByteBuffer& out);
  bool xlputubyte(unsigned char v, ByteBuffer& out);
  bool xlputuint16(WORD v, ByteBuffer& out);
  bool xlputsint16(SHORT v, ByteBuffer& out);
  bool xlputuint32(DWORD v, ByteBuffer& out);
  bool xlputsint32(LONG v, ByteBuffer& out);
  bool xlputreal32(float v, ByteBuffer& out);
  bool xlputstring(CXString const& text, ByteBuffer& out);
  bool xlputbulkdata(DWORD length, unsigned char const* data, ByteBuffer& out);
  bool xl_readimage_data(DWORD length, unsigned char const* data, ByteBuffer& out);

  // State-setting operators, skipped when the printer already has the value.
  bool xl_setcolorspace_simple(unsigned char space, ByteBuffer& out);
  bool xl_setcolorspace_palette(unsigned char space, unsigned char depth, ByteBuffer const& palette, ByteBuffer& out);
  bool xl_setbrushsource_null(ByteBuffer& out);
  bool xl_setbrushsource_gray(unsigned char level, ByteBuffer& out);
  bool xl_setbrushsource_rgb(COLORREF color, ByteBuffer& out);
  bool xl_setbrushsource_pattern(SHORT id, SHORT originX, SHORT originY, WORD width, WORD height, ByteBuffer& out);
  bool xl_setpensource_null(ByteBuffer& out);
  bool xl_setpensource_gray(unsigned char level, ByteBuffer& out);
  bool xl_setpensource_rgb(COLORREF color, ByteBuffer& out);
  bool xl_setpensource_pattern(SHORT id, SHORT originX, SHORT originY, WORD width, WORD height, ByteBuffer& out);
  bool xl_setpatternbrush(unsigned char space, unsigned char depth, ByteBuffer const& palette, unsigned char mapping,
                          unsigned char colourDepth, WORD srcW, WORD srcH, WORD dstW, WORD dstH, SHORT id,
                          unsigned char persistence, unsigned char compress, unsigned char pad,
                          ByteBuffer const& data, SHORT originX, SHORT originY, ByteBuffer& out);
  bool xl_setpatternpen(unsigned char space, unsigned char depth, ByteBuffer const& palette, unsigned char mapping,
                        unsigned char colourDepth, WORD srcW, WORD srcH, WORD dstW, WORD dstH, SHORT id,
                        unsigned char persistence, unsigned char compress, unsigned char pad, ByteBuffer const& data,
                        SHORT originX, SHORT originY, ByteBuffer& out);
  bool xl_setfillmode(unsigned char mode, ByteBuffer& out);
  bool xl_setmiterlimit(WORD limit, ByteBuffer& out);
  bool xl_setlinecap(unsigned char cap, ByteBuffer& out);
  bool xl_setlinejoin(unsigned char join, ByteBuffer& out);
  bool xl_setlinedash(ByteBuffer& out);
  bool xl_setlinedash(ByteBuffer const& dashes, WORD offset, ByteBuffer& out);
  bool xl_setpenwidth(WORD width, ByteBuffer& out);
  bool xl_setpainttxmode(unsigned char mode, ByteBuffer& out);
  bool xl_setsourcetxmode(unsigned char mode, ByteBuffer& out);
  bool xl_setrop(unsigned char rop, ByteBuffer& out);
  bool xl_setmode(unsigned char clipMode, ByteBuffer& out);
  bool xl_setcliprectangle(unsigned char region, POINT p1, POINT p2, ByteBuffer& out);
  bool xl_setclipreplace(unsigned char region, ByteBuffer& out);
  bool xl_setclipintersect(unsigned char region, ByteBuffer& out);
  bool xl_setcliptopage(ByteBuffer& out);
  bool xl_setpathtoclip(ByteBuffer& out);
  bool xl_setpagedefaultctm(ByteBuffer& out);
  bool xl_setpageorigin(SHORT x, SHORT y, ByteBuffer& out);
  bool xl_setpageorigin(LONG x, LONG y, ByteBuffer& out);
  bool xl_setpagerotation(LONG angle, ByteBuffer& out);
  bool xl_setpagescale(float sx, float sy, ByteBuffer& out);
  bool xl_setcolortreatment(unsigned char v, ByteBuffer& out);
  bool xl_setcolortrapping(unsigned char v, ByteBuffer& out);
  bool xl_setneutralaxis(unsigned char v, unsigned attribute, ByteBuffer& out);
  bool xl_setadaptivehalftoning(unsigned char v, unsigned attribute, ByteBuffer& out);
  bool xl_sethalftonemethod(unsigned char v, unsigned attribute, ByteBuffer& out);
  bool xl_sethalftonemethod(WORD x, WORD y, unsigned attribute, ByteBuffer& out);
  bool xl_setneutralaxis_text_vector_raster(unsigned char text, unsigned char vector, unsigned char raster, ByteBuffer& out);
  bool xl_setadaptivehalftoning_text_vector_raster(unsigned char text, unsigned char vector, unsigned char raster,
                                                   ByteBuffer& out);
  bool xl_sethalftonemethod_text_vector_raster(unsigned char text, unsigned char vector, unsigned char raster,
                                               ByteBuffer& out);
  bool xl_pushgs(ByteBuffer& out);
  bool xl_popgs(ByteBuffer& out);

  // Drawing operators.
  bool xl_setcursor(POINT p, ByteBuffer& out);
  bool xl_setcursorrel(POINT p, ByteBuffer& out);
  bool xl_newpath(ByteBuffer& out);
  bool xl_closesubpath(ByteBuffer& out);
  bool xl_paintpath(ByteBuffer& out);
  bool xl_linepath(POINT end, ByteBuffer& out);
  bool xl_linepath(WORD count, unsigned char const* data, unsigned char type, bool relative, ByteBuffer& out);
  bool xl_bezierpath(WORD count, unsigned char const* data, unsigned char type, bool relative, ByteBuffer& out);
  /// A list of 32-bit points from `current` (which follows the list), cut into operators.
  bool xl_linepath(int count, POINT const* points, POINT& current, ByteBuffer& out);
  bool xl_bezierpath(int count, POINT const* points, POINT& current, ByteBuffer& out);
  bool xl_bezierpath(POINT c1, POINT c2, POINT end, ByteBuffer& out);
  bool xl_arcpath(POINT p1, POINT p2, POINT start, POINT end, unsigned char direction, ByteBuffer& out);
  bool xl_chord(POINT p1, POINT p2, POINT start, POINT end, ByteBuffer& out);
  bool xl_chordpath(POINT p1, POINT p2, POINT start, POINT end, ByteBuffer& out);
  bool xl_ellipse(POINT p1, POINT p2, ByteBuffer& out);
  bool xl_ellipsepath(POINT p1, POINT p2, ByteBuffer& out);
  bool xl_pie(POINT p1, POINT p2, POINT start, POINT end, ByteBuffer& out);
  bool xl_rectangle(POINT p1, POINT p2, ByteBuffer& out);
  bool xl_rectanglepath(POINT p1, POINT p2, ByteBuffer& out);
  bool xl_roundrectangle(POINT p1, POINT p2, POINT corner, ByteBuffer& out);
  bool xl_roundrectanglepath(POINT p1, POINT p2, POINT corner, ByteBuffer& out);

  // Raster operators.
  bool xl_beginimage(unsigned char mapping, unsigned char depth, WORD srcW, WORD srcH, WORD dstW, WORD dstH,
                     ByteBuffer& out);
  bool xl_readimage_hdr(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad, DWORD length,
                        ByteBuffer& out);
  bool xl_readimage(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad, DWORD length,
                    unsigned char const* data, ByteBuffer& out);
  bool xl_endimage(ByteBuffer& out);
  bool xl_beginrastpattern(unsigned char mapping, unsigned char depth, WORD srcW, WORD srcH, WORD dstW, WORD dstH,
                           SHORT id, unsigned char persistence, ByteBuffer& out);
  bool xl_readrastpattern_hdr(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad,
                              DWORD length, ByteBuffer& out);
  bool xl_readrastpattern(WORD startLine, WORD blockHeight, unsigned char compress, unsigned char pad, DWORD length,
                          unsigned char const* data, ByteBuffer& out);
  bool xl_readrastpattern_data(ByteBuffer const& data, ByteBuffer& out);
  bool xl_endrastpattern(ByteBuffer& out);
  bool xl_beginscan(ByteBuffer& out);
  bool xl_endscan(ByteBuffer& out);
  bool xl_scanlinerel(WORD count, ByteBuffer& out);
  /// One scan line: `pairs` holds `count` pairs of (skip, run) values from (startX, startY).
  bool xl_scanlinerel_data(WORD startX, WORD startY, WORD count, WORD const* pairs, ByteBuffer& out);
  /// The same from absolute (start, end) x pairs.
  bool xl_scanline_data(WORD startX, WORD startY, WORD count, WORD const* pairs, ByteBuffer& out);

  // Fonts and text.
  bool xl_BeginFontHeader(CXString const& name, ByteBuffer& out);
  bool xl_ReadFontHeader(WORD length, unsigned char const* data, ByteBuffer& out);
  bool xl_EndFontHeader(ByteBuffer& out);
  bool xl_BeginChar(CXString const& name, ByteBuffer& out);
  bool xl_ReadChar(WORD code, DWORD length, unsigned char const* data, ByteBuffer& out);
  bool xl_EndChar(ByteBuffer& out);
  bool xl_RemoveFont(CXString const& name, ByteBuffer& out);
  bool xl_SetFont(CXString const& name, float size, WORD symbolSet, ByteBuffer& out);
  bool xl_SetCharAngle(SHORT angle, ByteBuffer& out);
  bool xl_SetCharScale(float x, float y, ByteBuffer& out);
  bool xl_SetCharShear(float x, float y, ByteBuffer& out);
  bool xl_SetCharBoldValue(float v, ByteBuffer& out);
  bool xl_SetCharSubMode(DWORD length, unsigned char const* data, ByteBuffer& out);
  bool xl_SetCharAttributes(unsigned char mode, ByteBuffer& out);
  bool xl_Text(WORD count, WORD const* codes, bool withX, bool withY, SHORT const* xSpacing, SHORT const* ySpacing,
               ByteBuffer& out);
  bool xl_TextPath(WORD count, WORD const* codes, bool withX, bool withY, SHORT const* xSpacing,
                   SHORT const* ySpacing, ByteBuffer& out);

  // Session, page, data source, streams and comments.
  bool xl_beginsession(WORD unitsX, WORD unitsY, unsigned char measure, unsigned char errorReport, ByteBuffer& out);
  bool xl_endsession(ByteBuffer& out);
  bool xl_opendatasource(unsigned char sourceType, unsigned char dataOrg, ByteBuffer& out);
  bool xl_closedatasource(ByteBuffer& out);
  /// Arguments with bit 15 set are left out.
  bool xl_beginpage(WORD orientation, WORD source, WORD mediaSize, CXString const& mediaType, WORD destination,
                    bool duplex, WORD binding, WORD side, ByteBuffer& out);
  bool xl_beginpage(WORD orientation, WORD source, CXString const& mediaSize, CXString const& mediaType,
                    WORD destination, bool duplex, WORD binding, WORD side, ByteBuffer& out);
  bool xl_beginpage(WORD orientation, WORD source, float width, float height, unsigned char units,
                    CXString const& mediaType, WORD destination, bool duplex, WORD binding, WORD side, ByteBuffer& out);
  bool xl_endpage(WORD copies, ByteBuffer& out);
  bool xl_beginstream(CXString const& name, ByteBuffer& out);
  bool xl_readstream(DWORD length, ByteBuffer& out);
  bool xl_endstream(ByteBuffer& out);
  bool xl_execstream(CXString const& name, ByteBuffer& out);
  bool xl_removestream(CXString const& name, ByteBuffer& out);
  bool xl_comment(CXString const& text, ByteBuffer& out);

  // Coordinate helpers.
  bool xl_check_range(int count, POINT* points, CONVERSION_CTM* ctm);
  POINT xl_convert_point(CONVERSION_CTM const& ctm, POINT p) const;
  POINT xl_convert_point(CONVERSION_CTM const& ctm, POINT p, POINT reference) const;
  static unsigned xl_make_typemask(LONG value);
  /// The PointType of a mask (255 for none) and its point size in bytes (0 for none).
  static unsigned char xl_get_type(unsigned mask, int& pointSize);
  /// The encoded points one operator carries (at most 65535); `taken` receives their number,
  /// -1 when they fit no form; `current` follows the taken points. `relative` allows relative
  /// points and receives whether they were chosen.
  ByteBuffer xl_convert_points_range(int count, POINT const* points, CONVERSION_CTM const& ctm,
                                     unsigned char& pointType, int& taken, POINT& current, bool& relative,
                                     bool bezier) const;
  bool xl_set_convctm(CONVERSION_CTM const* ctm, ByteBuffer& out);
  bool xl_restore_convctm(CONVERSION_CTM const* ctm, ByteBuffer& out);
  bool xl_setcoordinate(E_PAPER_DIRECTION direction, XFORM const& xform, ByteBuffer& out);
  static float fHypot(float a, float b);

 private:
  enum SourceKind : DWORD { kNull = 0, kGray = 1, kRgb = 2, kPattern = 3, kUnknown = 4 };
  struct Source {
    DWORD kind = kUnknown;
    DWORD value = 0;
    unsigned char patternSpace = 255;
    unsigned char patternDepth = 0;
    ByteBuffer patternPalette;
    ByteBuffer patternData;
  };

  /// The text in the emitter's code page, without its terminator; empty when it does not convert.
  std::vector<char> Narrow(CXString const& text) const;
  /// A stream's name as the stream array, then the operator; nothing for an empty name.
  bool NamedStream(CXString const& name, unsigned char op, ByteBuffer& out);
  bool Operator(unsigned char tag, ByteBuffer& out);
  bool PointAttribute(POINT p, unsigned id, ByteBuffer& out);
  bool BoxAttribute(POINT p1, POINT p2, ByteBuffer& out);
  bool StringArray(CXString const& text, ByteBuffer& out);
  bool TextArray(std::vector<char> const& bytes, ByteBuffer& out);
  bool SetSourceNull(Source& source, unsigned char op, unsigned id, ByteBuffer& out);
  bool SetSourceGray(Source& source, unsigned char op, unsigned char level, ByteBuffer& out);
  bool SetSourceRgb(Source& source, unsigned char op, COLORREF color, ByteBuffer& out);
  bool SetSourcePattern(unsigned char op, SHORT id, SHORT originX, SHORT originY, WORD width, WORD height,
                        ByteBuffer& out);
  bool SetPattern(Source& source, unsigned char op, unsigned char space, unsigned char depth, ByteBuffer const& palette,
                  unsigned char mapping, unsigned char colourDepth, WORD srcW, WORD srcH, WORD dstW, WORD dstH,
                  SHORT id, unsigned char persistence, unsigned char compress, unsigned char pad,
                  ByteBuffer const& data, SHORT originX, SHORT originY, ByteBuffer& out);
  bool CachedByte(unsigned char& slot, unsigned char value, unsigned id, unsigned char op, ByteBuffer& out);
  bool PageCoordinateChanged();
  bool PointList(int count, POINT const* points, POINT& current, bool bezier, ByteBuffer& out);
  bool ConvertedShape(int count, POINT* points, unsigned char op, POINT const* corner, bool withArc, ByteBuffer& out);
  bool PageTail(CXString const& mediaType, WORD destination, bool duplex, WORD binding, WORD side, ByteBuffer& out);
  bool TextOperator(unsigned char op, WORD count, WORD const* codes, bool withX, bool withY, SHORT const* xSpacing,
                    SHORT const* ySpacing, ByteBuffer& out);
  bool FontSetterWrites() const { return m_fontUnknown; }

  UINT m_codePage;
  unsigned char m_fillMode;
  DWORD m_miterLimit;
  unsigned char m_lineCap, m_lineJoin;
  unsigned char m_paintTxMode, m_sourceTxMode;
  SHORT m_rop;
  bool m_pageCtmDefault;
  unsigned char m_colorSpace;
  unsigned char m_paletteDepth;
  ByteBuffer m_palette;
  DWORD m_clipKind;
  unsigned char m_clipMode, m_clipRegion;
  POINT m_clip1{}, m_clip2{};
  Source m_brush, m_pen;
  ByteBuffer m_dashes;
  WORD m_dashOffset;
  DWORD m_penWidth;

  bool m_fontUnknown;
  SHORT m_charAngle;
  float m_charScaleX, m_charScaleY;
  float m_charShearX, m_charShearY;
  float m_boldValue;
  unsigned char m_subMode;
  unsigned char m_writingMode;
  CXString m_fontName;
  float m_fontSize;
  WORD m_symbolSet;
};
