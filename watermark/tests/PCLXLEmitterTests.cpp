// Tests of the PCL XL emitter: golden bytes per operator family, the state cache, coordinate
// conversion and point lists, each stream read back by the tests' PCL XL reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PCLXLEmitter.h"
#include "PclXlReader.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/text.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Lines = std::vector<std::string>;

// Copies the buffer into a plain byte vector, which gtest can compare with a list of literal bytes
// and print on a mismatch.
Bytes Of(ByteBuffer const& buffer) { return Bytes(buffer.begin(), buffer.end()); }

// The stream as the reader reads it; a stream it cannot read fails the test.
Lines Read(ByteBuffer const& buffer) {
  auto lines = tlm::testing::PclXlReader::Read(Of(buffer));
  // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and so cannot stand
  // in a function that returns one. The empty list handed back then makes the caller's comparison
  // fail too.
  EXPECT_TRUE(lines) << "the reader refused the stream";
  return lines ? *lines : Lines{};
}

// Each row calls one writer on an empty buffer and compares every byte. Numbers go out low byte
// first, so 0x1234 becomes 34 12. The rows sit on both sides of each change of form: 255 still
// fits the byte pair 0xD0, while 256 moves both coordinates to the 16-bit pair 0xD1.
TEST(PclXlEmitter, DataWritersAsGoldenBytes) {
  PCLXLEmitter e;
  struct Case {
    char const* what;
    std::function<void(ByteBuffer&)> write;
    Bytes expected;
  } const cases[] = {
      {"ubyte", [&](ByteBuffer& o) { e.xl_data_ubyte(7, o); }, {0xC0, 7}},
      {"uint16", [&](ByteBuffer& o) { e.xl_data_uint16(0x1234, o); }, {0xC1, 0x34, 0x12}},
      {"sint32", [&](ByteBuffer& o) { e.xl_data_sint32(-2, o); }, {0xC4, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"real32 1.0", [&](ByteBuffer& o) { e.xl_data_real32(1.0f, o); }, {0xC5, 0, 0, 0x80, 0x3F}},
      {"u16or8 small", [&](ByteBuffer& o) { e.xl_data_u16or8_xy(3, 255, o); }, {0xD0, 3, 255}},
      {"u16or8 large", [&](ByteBuffer& o) { e.xl_data_u16or8_xy(3, 256, o); }, {0xD1, 3, 0, 0, 1}},
      {"s16or8 negative", [&](ByteBuffer& o) { e.xl_data_s16or8_xy(-1, 2, o); }, {0xD3, 0xFF, 0xFF, 2, 0}},
      {"array of 3", [&](ByteBuffer& o) { unsigned char d[] = {1, 2, 3}; e.xl_data_ubyte_array(3, d, o); }, {0xC8, 0xC0, 3, 1, 2, 3}},
      {"array header of 300", [&](ByteBuffer& o) { e.xl_data_uint16_array_hdr(300, o); }, {0xC9, 0xC1, 0x2C, 0x01}},
      {"stream array", [&](ByteBuffer& o) { unsigned char d[] = {'A'}; e.xl_data_stream_array(1, d, o); }, {0xC8, 0xC1, 1, 0, 'A'}},
      {"attribute below 256", [&](ByteBuffer& o) { e.xl_attribute(0x2C, o); }, {0xF8, 0x2C}},
      {"attribute from 256", [&](ByteBuffer& o) { e.xl_attribute(0x1234, o); }, {0xF9, 0x34, 0x12}},
      {"embedded 255", [&](ByteBuffer& o) { e.xl_embeddeddata_hdr(255, o); }, {0xFB, 255}},
      {"embedded 256", [&](ByteBuffer& o) { e.xl_embeddeddata_hdr(256, o); }, {0xFA, 0, 1, 0, 0}},
  };
  for (auto const& c : cases) {
    ByteBuffer out;
    c.write(out);
    EXPECT_EQ(Of(out), c.expected) << c.what;
  }
}

// Tests the rule that a setter writes nothing when its value equals the one last written, and that
// forgetting the state makes it write again.
TEST(PclXlEmitter, TheCacheLeavesOutWhatThePrinterHas) {
  PCLXLEmitter e;
  ByteBuffer out;
  e.xl_setrop(204, out);
  e.xl_setrop(204, out);
  // One operator is five bytes: tag and value, attribute tag and id, operator. The second call
  // with 204 has added nothing.
  EXPECT_EQ(Of(out), (Bytes{0xC0, 204, 0xF8, 0x2C, 0x7B}));
  // Forgets the cached state without writing to a stream. The same ROP must then go out again,
  // which makes 5 + 5 = 10 bytes.
  e.xl_initcgs();
  e.xl_setrop(204, out);
  EXPECT_EQ(out.size(), 10u);

  out.clear();
  e.xl_setbrushsource_gray(128, out);
  e.xl_setbrushsource_gray(128, out);
  EXPECT_EQ(Of(out), (Bytes{0xC0, 128, 0xF8, 0x09, 0x63}));

  out.clear();
  // Brush and pen are remembered apart: the pen's first colour is written whatever the brush
  // holds. Of these eight calls the three that repeat their predecessor drop out, leaving five
  // operators.
  e.xl_setbrushsource_rgb(RGB(1, 2, 3), out);
  e.xl_setbrushsource_rgb(RGB(4, 5, 6), out);
  e.xl_setbrushsource_rgb(RGB(4, 5, 6), out);
  e.xl_setpensource_rgb(RGB(1, 2, 3), out);
  e.xl_setpensource_rgb(RGB(4, 5, 6), out);
  e.xl_setpensource_rgb(RGB(4, 5, 6), out);
  e.xl_setpensource_null(out);
  e.xl_setpensource_null(out);
  EXPECT_EQ(Read(out), (Lines{"SetBrushSource RGBColor=[3:1,2,3]", "SetBrushSource RGBColor=[3:4,5,6]",
                              "SetPenSource RGBColor=[3:1,2,3]", "SetPenSource RGBColor=[3:4,5,6]",
                              "SetPenSource NullPen=0"}));
  // A new colour space makes brush and pen unknown: the same colour is written again.
  out.clear();
  e.xl_setcolorspace_simple(2, out);
  e.xl_setcolorspace_simple(2, out);
  e.xl_setbrushsource_rgb(RGB(4, 5, 6), out);
  EXPECT_EQ(Read(out), (Lines{"SetColorSpace ColorSpace=2", "SetBrushSource RGBColor=[3:4,5,6]"}));
}

// Before the first text a repeated SetFont is written again; once xl_Text has run, an equal one is
// left out and a different one is written.
TEST(PclXlEmitter, FontSettersTrustThePrinterOnlyAfterText) {
  PCLXLEmitter e;
  ByteBuffer out;
  WORD codes[] = {'A', 'B'};
  e.xl_SetFont(CXString(u"Arial"), 12.0f, 590, out);
  e.xl_SetFont(CXString(u"Arial"), 12.0f, 590, out);  // state unknown: written again
  e.xl_Text(2, codes, false, false, nullptr, nullptr, out);
  e.xl_SetFont(CXString(u"Arial"), 12.0f, 590, out);
  e.xl_SetFont(CXString(u"Courier"), 12.0f, 590, out);
  e.xl_SetFont(CXString(u"Courier"), 12.0f, 590, out);
  e.xl_SetCharAngle(90, out);
  e.xl_SetCharScale(2.0f, 1.0f, out);
  // The two equal scale calls give a single SetCharScale, and the angle of 90 set earlier shows up
  // once more after it.
  e.xl_SetCharScale(2.0f, 1.0f, out);
  EXPECT_EQ(Read(out), (Lines{"SetFont FontName=[5:65,114,105,97,108] CharSize=12 SymbolSet=590",
                              "SetFont FontName=[5:65,114,105,97,108] CharSize=12 SymbolSet=590",
                              "Text TextData=[2:65,66]",
                              "SetFont FontName=[7:67,111,117,114,105,101,114] CharSize=12 SymbolSet=590",
                              "SetCharAngle CharAngle=90", "SetCharScale CharScale=(2,1)",
                              "SetCharAngle CharAngle=90"}));
}

// Tests coordinates too large for 16 bits. The page is moved, or moved and scaled, the operator is
// written in small coordinates, and the change is undone so that later operators see the page as
// before.
TEST(PclXlEmitter, LargeCoordinatesMoveAndScaleThePageAroundTheOperator) {
  PCLXLEmitter e;
  ByteBuffer out;
  // A page origin step holds at most 32767, so 100000 is reached as 3 * 32767 + 1699. The way back
  // can use -32768, hence 3 * -32768 - 1696 = -100000. The y of 5 fits into the first step each
  // way.
  ASSERT_TRUE(e.xl_setcursor(POINT{100000, 5}, out));
  EXPECT_EQ(Read(out), (Lines{"SetPageOrigin PageOrigin=(32767,5)", "SetPageOrigin PageOrigin=(32767,0)",
                              "SetPageOrigin PageOrigin=(32767,0)", "SetPageOrigin PageOrigin=(1699,0)",
                              "SetCursor Point=(0,0)", "SetPageOrigin PageOrigin=(-32768,-5)",
                              "SetPageOrigin PageOrigin=(-32768,0)", "SetPageOrigin PageOrigin=(-32768,0)",
                              "SetPageOrigin PageOrigin=(-1696,0)"}));
  Bytes cursor = {0xD0, 0, 0, 0xF8, 0x4C, 0x6B};  // the point as ubyte_xy
  EXPECT_NE(std::search(out.begin(), out.end(), cursor.begin(), cursor.end()), out.end());

  out.clear();
  // The box is 140000 wide, too much for 16 bits even after a move. The origin goes to its centre
  // (0,5), and a scale of 3 turns x = 70000 into 23333 and y = 5 into 1, fractions cut off.
  // Undoing runs in reverse order, scale first, since the origin was moved in unscaled units.
  ASSERT_TRUE(e.xl_rectangle(POINT{-70000, 0}, POINT{70000, 10}, out));
  EXPECT_EQ(Read(out), (Lines{"SetPageOrigin PageOrigin=(0,5)", "SetPageScale PageScale=(3,3)",
                              "Rectangle BoundingBox=(-23333,-1,23333,1)", "SetPageScale PageScale=(0.333333,0.333333)",
                              "SetPageOrigin PageOrigin=(0,-5)"}));

  out.clear();
  ASSERT_TRUE(e.xl_rectangle(POINT{10, 20}, POINT{30, 40}, out));  // fits: no conversion
  EXPECT_EQ(Of(out), (Bytes{0xE0, 10, 20, 30, 40, 0xF8, 0x42, 0xA0}));
}

TEST(PclXlEmitter, PointListsTakeTheCompactestForm) {
  PCLXLEmitter e;
  ByteBuffer out;
  // The steps from the current point (990,990) are (10,10), (10,5) and (10,-15). They fit signed
  // bytes, so three points take six bytes, whereas the absolute values would need 16 bits each.
  POINT line[] = {{1000, 1000}, {1010, 1005}, {1020, 990}};
  POINT current{990, 990};
  ASSERT_TRUE(e.xl_linepath(3, line, current, out));
  EXPECT_EQ(Read(out), (Lines{"LineRelPath NumberOfPoints=3 PointType=1 data=6"}));
  // The embedded data ends the stream, so its bytes are the last six; 0xF1 is -15.
  Bytes tail(out.end() - 6, out.end());
  EXPECT_EQ(tail, (Bytes{10, 10, 10, 5, 10, 0xF1}));
  // The caller's current point is moved to the last point of the list, ready for the next relative
  // path.
  EXPECT_EQ(current.x, 1020);
  EXPECT_EQ(current.y, 990);

  // Steps beyond 16 signed bits: absolute unsigned 16-bit.
  out.clear();
  // The steps are 40000 and -40000, outside -32768..32767, but the absolute values stay below
  // 65536. Three points at four bytes each make 12 bytes.
  POINT far[] = {{40000, 40000}, {0, 0}, {40000, 40000}};
  current = POINT{0, 0};
  ASSERT_TRUE(e.xl_linepath(3, far, current, out));
  EXPECT_EQ(Read(out), (Lines{"LinePath NumberOfPoints=3 PointType=2 data=12"}));

  // Seven Bézier points that fit: one BezierPath of two segments, then a point that is no segment.
  out.clear();
  // Steps of 250 do not fit a signed byte, yet the absolute values 0 to 250 fit an unsigned one,
  // hence type 0 at two bytes a point. A segment takes three points, so seven leave one over: the
  // call returns false although the two whole segments have been written.
  POINT bezier[] = {{0, 0}, {250, 250}, {0, 0}, {250, 250}, {0, 0}, {250, 250}, {0, 0}};
  current = POINT{200, 200};
  EXPECT_FALSE(e.xl_bezierpath(7, bezier, current, out));
  EXPECT_EQ(Read(out), (Lines{"BezierPath NumberOfPoints=6 PointType=0 data=12"}));

  // A point beyond every form: the page origin moves to it for its operator and back.
  out.clear();
  POINT huge[] = {{200000, -5}};
  current = POINT{0, 0};
  EXPECT_TRUE(e.xl_linepath(1, huge, current, out));
  Lines lines = Read(out);
  // 200000 is 6 * 32767 + 3398, which takes seven moves there and, with steps of -32768, seven
  // back; the path between them makes 15. The check must stop the test here, because the lines are
  // indexed next.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[6], "SetPageOrigin PageOrigin=(3398,0)");
  EXPECT_EQ(lines[7], "LinePath NumberOfPoints=1 PointType=1 data=2");
}

// A mask has one bit for each type that can hold the value: 1 unsigned byte, 2 signed byte, 4
// unsigned 16-bit, 8 signed 16-bit. So 200 would give 1 + 4 + 8 = 13, and a value outside all four
// ranges gives 0.
TEST(PclXlEmitter, TypeMasksByValueRange) {
  struct Case {
    LONG value;
    unsigned mask;
  } const cases[] = {{-32769, 0}, {-32768, 8}, {-129, 8}, {-128, 10}, {-1, 10}, {0, 15}, {127, 15},
                     {128, 13}, {255, 13}, {256, 12}, {32767, 12}, {32768, 4}, {65535, 4}, {65536, 0}};
  for (auto const& c : cases) EXPECT_EQ(PCLXLEmitter::xl_make_typemask(c.value), c.mask) << c.value;
  int size = 0;
  // Picks one type from a mask and sets size to the bytes of a whole point, x and y together. A
  // byte type wins over a 16-bit one and, within a width, signed wins over unsigned: 15 gives type
  // 1, and 12 gives type 3. An empty mask gives 255 with size 0.
  EXPECT_EQ(PCLXLEmitter::xl_get_type(15, size), 1);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(PCLXLEmitter::xl_get_type(13, size), 0);
  EXPECT_EQ(PCLXLEmitter::xl_get_type(12, size), 3);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(PCLXLEmitter::xl_get_type(4, size), 2);
  EXPECT_EQ(PCLXLEmitter::xl_get_type(0, size), 255);
  EXPECT_EQ(size, 0);
}

// Whole turns are taken off and the sign is kept: 721 - 2 * 360 = 1. A multiple of a full turn is
// written as 360 or -360, not as 0.
TEST(PclXlEmitter, PageRotationsFoldIntoOneTurn) {
  struct Case {
    LONG angle, written;
  } const cases[] = {{721, 1}, {-361, -1}, {361, 1}, {720, 360}, {-720, -360}, {360, 360}, {-90, -90}};
  for (auto const& c : cases) {
    // A new emitter for each angle, so that nothing remembered from one case can affect the next.
    PCLXLEmitter e;
    ByteBuffer out;
    e.xl_setpagerotation(c.angle, out);
    EXPECT_EQ(Read(out), (Lines{"SetPageRotation PageAngle=" + std::to_string(c.written)})) << c.angle;
  }
}

// Palettes are filled up with zeros to 2, 16 or 256 entries, and one larger than that is refused.
// An entry is one byte in colour space 1 and three bytes in colour space 2.
TEST(PclXlEmitter, PalettesArePaddedOrRefused) {
  PCLXLEmitter e;
  ByteBuffer out;
  ASSERT_TRUE(e.xl_setcolorspace_palette(1, 8, ByteBuffer(20, 9), out));
  EXPECT_EQ(Read(out), (Lines{"SetColorSpace ColorSpace=1 PaletteDepth=8 PaletteData=[u16:256:9,9,9,9,9,9,9,9,...]"}));
  // Three bytes follow the palette, the attribute tag, its id and the operator, so the fourth from
  // the end is the last palette byte.
  EXPECT_EQ(out[out.size() - 4], 0);  // padding
  ASSERT_TRUE(e.xl_setcolorspace_palette(1, 8, ByteBuffer(20, 9), out));  // the same: nothing
  EXPECT_EQ(Read(out).size(), 1u);
  struct Case {
    unsigned char space;
    std::size_t bytes;
    bool accepted;
    // Expected size in bytes after padding. Seven bytes in space 2 are more than two entries, so
    // they grow to 16 * 3 = 48; 257 bytes in space 1 exceed 256 entries.
    std::size_t padded;
  } const cases[] = {{2, 6, true, 6}, {2, 7, true, 48}, {2, 768, true, 768}, {2, 800, false, 0},
                     {1, 2, true, 2}, {1, 3, true, 16}, {1, 257, false, 0}};
  for (auto const& c : cases) {
    ByteBuffer o;
    PCLXLEmitter fresh;
    EXPECT_EQ(fresh.xl_setcolorspace_palette(c.space, 8, ByteBuffer(c.bytes, 1), o), c.accepted) << c.bytes;
    if (!c.accepted) {
      // A refusal must leave no half-written operator behind.
      EXPECT_TRUE(o.empty());
      continue;
    }
    auto lines = Read(o);
    ASSERT_EQ(lines.size(), 1u);
    // The reader puts "u16:" before a count that was stored in 16 bits, which an array of 256 or
    // more elements needs.
    std::string data = "PaletteData=[" + std::string(c.padded >= 256 ? "u16:" : "") + std::to_string(c.padded) + ":";
    EXPECT_NE(lines[0].find(data), std::string::npos) << lines[0];
  }
}

TEST(PclXlEmitter, DashesEndPagesStreamsAndImages) {
  PCLXLEmitter e;
  ByteBuffer out;
  ByteBuffer dashes;
  // The dash buffer holds 16-bit values, low byte first. These values are below 256, so each high
  // byte is 0, and eight bytes become an array of four elements.
  for (WORD v : {10, 20, 30, 40}) dashes.push_back(static_cast<unsigned char>(v)), dashes.push_back(0);
  e.xl_setlinedash(dashes, 0, out);
  EXPECT_EQ(Of(out), (Bytes{0xC9, 0xC0, 4, 10, 0, 20, 0, 30, 0, 40, 0, 0xF8, 0x48, 0x70}));
  e.xl_setlinedash(dashes, 0, out);
  e.xl_setlinedash(out);
  e.xl_setlinedash(out);
  // Four calls give two operators: the repeated dash style and the repeated solid line are both
  // left out.
  EXPECT_EQ(Read(out), (Lines{"SetLineDash LineDashStyle=[4:10,20,30,40]", "SetLineDash SolidLine=0"}));

  out.clear();
  // With 0 copies the attribute is omitted and the operator stands alone as one byte.
  e.xl_endpage(0, out);
  EXPECT_EQ(Of(out), (Bytes{0x44}));
  e.xl_endpage(2, out);
  EXPECT_EQ(Read(out), (Lines{"EndPage", "EndPage PageCopies=2"}));

  out.clear();
  // An empty stream name is an error, while an empty comment counts as done; neither writes
  // anything.
  EXPECT_FALSE(e.xl_beginstream(CXString(u""), out));
  EXPECT_TRUE(e.xl_comment(CXString(u""), out));
  EXPECT_TRUE(out.empty());
  e.xl_beginstream(CXString(u"W1"), out);
  e.xl_readstream(3, out);
  e.xl_endstream(out);
  e.xl_execstream(CXString(u"W1"), out);
  EXPECT_EQ(Read(out), (Lines{"BeginStream StreamName=[u16:2:87,49]", "ReadStream StreamDataLength=3", "EndStream",
                              "ExecStream StreamName=[u16:2:87,49]"}));

  out.clear();
  unsigned char rows[6] = {1, 2, 3, 4, 5, 6};
  e.xl_beginimage(0, 3, 10, 2, 100, 20, out);
  e.xl_readimage(0, 2, 1, 0, 6, rows, out);
  e.xl_endimage(out);
  EXPECT_EQ(Read(out), (Lines{"BeginImage ColorMapping=0 ColorDepth=3 SourceWidth=10 SourceHeight=2 DestinationSize=(100,20)",
                              "ReadImage StartLine=0 BlockHeight=2 CompressMode=1 data=6", "EndImage"}));
}

// A copy takes over the remembered state, palette included, and is independent of its source
// afterwards.
TEST(PclXlEmitter, ACopyKeepsTheWholeState) {
  PCLXLEmitter e;
  ByteBuffer out;
  e.xl_setcolorspace_palette(1, 8, ByteBuffer(4, 2), out);
  e.xl_setrop(204, out);
  PCLXLEmitter copy(e);
  // Resetting the source after copying must not reach the copy. If the two shared state, the copy
  // would write the ROP and palette again below.
  e.xl_initcgs();
  out.clear();
  copy.xl_setrop(204, out);
  copy.xl_setcolorspace_palette(1, 8, ByteBuffer(4, 2), out);
  EXPECT_TRUE(out.empty());
  PCLXLEmitter assigned;
  assigned = copy;
  assigned.xl_setrop(204, out);
  EXPECT_TRUE(out.empty());
}

// Texts go out in the code page the emitter was made with: the host's as it was then, or the
// one it was given, whatever the host's is later. A text that needs more than four bytes a
// character (a page that shifts between its sets) is written whole.
TEST(PclXlEmitter, TextsAreWrittenInTheCodePageTheEmitterWasMadeWith) {
  tlm::testing::TempRoot root;
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "1252");
  PCLXLEmitter western;
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "850");
  PCLXLEmitter dos;
  PCLXLEmitter given(1252);
  struct Case {
    char const* what;
    PCLXLEmitter& emitter;
    std::string line;
  } const cases[] = {
      {"made under 1252", western, "Comment CommentData=[2:233,120]"},
      {"made under 850", dos, "Comment CommentData=[2:130,120]"},
      {"given 1252", given, "Comment CommentData=[2:233,120]"},
  };
  for (auto const& c : cases) {
    ByteBuffer out;
    EXPECT_TRUE(c.emitter.xl_comment(CXString(u"\u00e9x"), out));
    EXPECT_EQ(Read(out), Lines{c.line}) << c.what;
  }

  std::u16string shifting;
  // In code page 50220 each pair costs 1 byte for the letter, 3 to shift in, 2 for the kana and 3
  // to shift back. That is 9 bytes for two characters, more than four a character.
  for (int i = 0; i < 300; ++i) shifting += u"a\u3042";
  int const needed = WideCharToMultiByte(50220, 0, shifting.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // Guards the premise: a text that fitted into four bytes a character would prove nothing here.
  ASSERT_GT(needed, static_cast<int>(4 * (shifting.size() + 1)));
  std::string expected(static_cast<std::size_t>(needed), '\0');
  ASSERT_EQ(WideCharToMultiByte(50220, 0, shifting.c_str(), -1, expected.data(), needed, nullptr, nullptr), needed);
  // A length of -1 converts the terminating null as well, but the comment does not carry it.
  expected.pop_back();
  PCLXLEmitter jis(50220);
  ByteBuffer out;
  EXPECT_TRUE(jis.xl_comment(CXString(shifting.c_str()), out));
  Lines const lines = Read(out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Comment CommentData=[u16:" + std::to_string(expected.size()) + ":", 0), 0u) << lines[0];
  ASSERT_GT(out.size(), 4 + expected.size());
  // The data starts after four bytes: array tag, count tag and the 16-bit count.
  EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 4 + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

}  // namespace
