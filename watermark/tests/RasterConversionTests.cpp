// Tests of the raster rows: pixel converters and dither as tables, PackBits checked by
// Ghostscript's RunLengthDecode filter, delta rows by the tests' PCL 5 raster reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../environment/tests/OutsideTools.h"
#include "Pcl5RasterReader.h"
#include "RasterConversion.h"
#include "TempRoot.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Repeat(std::size_t count, unsigned char value) { return Bytes(count, value); }
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes PackBits(Bytes const& source) {
  Bytes out(source.size() * 2 + 16);
  int n = PackBitsCompress(out.data(), static_cast<int>(out.size()), source.data(), static_cast<int>(source.size()));
  EXPECT_GE(n, 0);
  out.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  return out;
}

// The bytes Ghostscript's RunLengthDecode filter makes of `encoded` (an end marker added).
std::string GhostscriptRunLengthDecode(Bytes encoded, std::filesystem::path const& folder) {
  encoded.push_back(128);
  tlm::testing::WriteFile(folder / "in.rle", std::string(encoded.begin(), encoded.end()));
  std::string path;
  for (char ch : (folder / "in.rle").string()) {
    if (ch == '(' || ch == ')' || ch == '\\') path += '\\';
    path += ch;
  }
  tlm::testing::WriteFile(folder / "decode.ps",
                          "/in (" + path + ") (r) file /RunLengthDecode filter def\n"
                          "/out (%stdout) (w) file def\n"
                          "{ in 4096 string readstring exch out exch writehexstring not { exit } if } loop\n"
                          "out flushfile\n");
  auto run = tlm::testing::RunTool({tlm::testing::FindTool("gs"), "-q", "-dSAFER", "-dNODISPLAY", "-dNOPAUSE",
                                    "-dBATCH", "--permit-file-read=" + folder.string() + "/", "decode.ps"},
                                   folder);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  return run.out;
}

std::string Hex(Bytes const& bytes) {
  static char const digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

TEST(PackBits, PiecesAsTheRunLengthRulesCutThemAndGhostscriptDecodesEach) {
  if (tlm::testing::FindTool("gs").empty()) GTEST_SKIP() << "Ghostscript is not installed";
  Bytes counting;
  for (int i = 0; i < 300; ++i) counting.push_back(static_cast<unsigned char>(i * 7));
  struct Case {
    char const* what;
    Bytes source;
    Bytes expected;  // empty: only the round trip is checked
  } const cases[] = {
      {"130 equal bytes: a repeat of 128, the last two literal", Repeat(130, 9), {0x81, 9, 0x01, 9, 9}},
      {"two equal then another: one literal of three", {5, 5, 6}, {0x02, 5, 5, 6}},
      {"three equal: a repeat", {4, 4, 4}, {0xFE, 4}},
      {"a single byte", {42}, {0x00, 42}},
      {"129 equal: 128 repeated and one literal", Repeat(129, 1), {0x81, 1, 0x00, 1}},
      {"131 equal: 128 and a repeat of three", Repeat(131, 2), {0x81, 2, 0xFE, 2}},
      {"300 different bytes: literals of 128, 128, 44", counting, {}},
      {"literal, run, literal", Join({{1, 2}, Repeat(10, 3), {4}}), {0x01, 1, 2, 0xF7, 3, 0x00, 4}},
      {"a monochrome row of white with a black stroke", Join({Repeat(600, 0), Repeat(20, 0xFF), Repeat(580, 0)}), {}},
  };
  tlm::testing::TempRoot root;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes encoded = PackBits(c.source);
    if (!c.expected.empty()) {
      EXPECT_EQ(encoded, c.expected);
    }
    EXPECT_EQ(GhostscriptRunLengthDecode(encoded, root.Path()), Hex(c.source));
  }
}

TEST(PackBits, TooSmallADestinationAnswersTheNegativeLength) {
  Bytes source = Join({Repeat(5, 1), {2, 3, 4}});
  unsigned char out[3];
  EXPECT_EQ(PackBitsCompress(out, 3, source.data(), 8), -8);
  EXPECT_EQ(PackBitsCompress(out, 3, nullptr, 8), 0);
}

// A PCL 5 stream of rows compressed in delta-row mode against the row before.
std::string DeltaRowStream(std::vector<Bytes> const& rows) {
  std::string stream = "\x1b*b3M";
  Bytes seed(rows.front().size(), 0);
  for (auto const& row : rows) {
    Bytes out(row.size() * 2 + 16);
    int n = DeltaRowCompress(out.data(), static_cast<int>(out.size()), seed.data(), row.data(), static_cast<int>(row.size()));
    EXPECT_GE(n, 0);
    stream += "\x1b*b" + std::to_string(n) + "W" + std::string(out.begin(), out.begin() + n);
    seed = row;
  }
  return stream;
}

TEST(DeltaRow, ChangesAsCommandsWithOffsetsThatThePcl5ReaderReplays) {
  Bytes zero(600, 0);
  Bytes at40 = zero;
  at40[40] = 0xAA;
  unsigned char out[16];
  ASSERT_EQ(DeltaRowCompress(out, 16, zero.data(), at40.data(), 600), 3);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x1F, 9, 0xAA}));  // offset 31 in the command, then 9

  Bytes far = zero;
  far[31 + 255 + 3] = 1;  // an extra offset byte of 255, then 3
  Bytes run9 = zero;
  for (int i = 100; i < 109; ++i) run9[i] = static_cast<unsigned char>(i);
  Bytes scattered = zero;
  for (int i = 0; i < 600; i += 7) scattered[static_cast<std::size_t>(i)] = 0x55;
  Bytes exact286 = zero;
  exact286[31 + 255] = 7;  // extra bytes 255 and 0
  ASSERT_EQ(DeltaRowCompress(out, 16, zero.data(), exact286.data(), 600), 4);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x1F, 255, 0, 7}));

  std::vector<Bytes> rows = {at40, at40, far, run9, scattered, zero, exact286};
  auto decoded = tlm::testing::Pcl5RasterReader::Read(DeltaRowStream(rows), 600);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, rows);
}

TEST(DeltaRow, TooSmallADestinationAnswersTheNegativeLength) {
  Bytes zero(64, 0), changed(64, 1);
  unsigned char out[4];
  EXPECT_EQ(DeltaRowCompress(out, 4, zero.data(), changed.data(), 64), -64);
  EXPECT_EQ(DeltaRowCompress(out, 4, zero.data(), zero.data(), 64), 0);  // identical rows: nothing
}

TEST(PixelConverters, RowsAsTheDeviceWantsThem) {
  unsigned char out[64];
  // 16-bit pixels: 0x7FFF is white; one step of five bits is 8.
  unsigned char rgb555[] = {0xFF, 0x7F, 0x21, 0x04};  // 0x7FFF, then r=1 g=1 b=1
  ASSERT_EQ(ExpandRgb555(rgb555, 2, out, true), 6);
  EXPECT_EQ(Bytes(out, out + 6), (Bytes{255, 255, 255, 8, 8, 8}));
  ASSERT_EQ(ExpandRgb555(rgb555, 2, out, false), 2);
  EXPECT_EQ(Bytes(out, out + 2), (Bytes{255, 8}));

  // 24-bit pixels (blue, green, red), five of them: four through words, one alone.
  Bytes bgr;
  for (int p = 0; p < 5; ++p) bgr.insert(bgr.end(), {static_cast<unsigned char>(p), 100, static_cast<unsigned char>(200 + p)});
  ASSERT_EQ(ConvertPixels24(bgr.data(), 15, out, true, false), 15);
  for (int p = 0; p < 5; ++p) EXPECT_EQ(Bytes(out + p * 3, out + p * 3 + 3), (Bytes{static_cast<unsigned char>(200 + p), 100, static_cast<unsigned char>(p)}));
  ASSERT_EQ(ConvertPixels24(bgr.data(), 15, out, true, true), 15);
  EXPECT_EQ(Bytes(out, out + 15), bgr);
  ASSERT_EQ(ConvertPixels24(bgr.data(), 15, out, false, false), 5);
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{0, 1, 2, 3, 4}));
  EXPECT_EQ(ConvertPixels24(nullptr, 15, out, true, false), 0);
}

// A logical palette block: version, count, then red, green, blue, flags.
Bytes Palette(int entries) {
  Bytes palette = {0, 3, static_cast<unsigned char>(entries), 0};
  for (int i = 0; i < entries; ++i) palette.insert(palette.end(), {static_cast<unsigned char>(10 + i), static_cast<unsigned char>(20 + i), static_cast<unsigned char>(30 + i), 0});
  return palette;
}

TEST(PixelConverters, PaletteIndexesEachThroughTheirOwnEntryTailsIncluded) {
  Bytes palette = Palette(8);
  struct Case {
    int count;
  } const cases[] = {{1}, {2}, {3}, {4}, {5}, {6}, {7}};
  Bytes source = {7, 6, 5, 4, 3, 2, 1};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.count);
    unsigned char out[32] = {};
    ASSERT_EQ(ExpandPalette8(palette.data(), source.data(), c.count, out, true), c.count * 3);
    for (int i = 0; i < c.count; ++i) {
      unsigned char index = source[static_cast<std::size_t>(i)];
      EXPECT_EQ(Bytes(out + i * 3, out + i * 3 + 3), (Bytes{static_cast<unsigned char>(10 + index), static_cast<unsigned char>(20 + index), static_cast<unsigned char>(30 + index)})) << "byte " << i;
    }
    ASSERT_EQ(ExpandPalette8(palette.data(), source.data(), c.count, out, false), c.count);
    EXPECT_EQ(out[c.count - 1], 10 + source[static_cast<std::size_t>(c.count - 1)]);
  }
  unsigned char out[4];
  ASSERT_EQ(ExpandPalette8(nullptr, source.data(), 3, out, false), 3);  // no palette: the gray index
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{7, 6, 5}));
  ASSERT_EQ(LookupPaletteColor(palette.data(), 200, out, true), 3);  // beyond the palette: black
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0, 0, 0}));
}

TEST(PixelConverters, PaletteBitsFromTheMostSignificantDown) {
  Bytes palette = Palette(16);
  struct Case {
    int bits;
    Bytes source;
    int pixels;
    Bytes indexes;
  } const cases[] = {
      {1, {0xA5}, 8, {1, 0, 1, 0, 0, 1, 0, 1}},
      {1, {0xFF, 0x80}, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {2, {0x1B}, 4, {0, 1, 2, 3}},
      {4, {0xF1, 0x20}, 3, {15, 1, 2}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.bits);
    unsigned char out[16];
    ASSERT_EQ(ExpandPaletteBits(palette.data(), c.source.data(), c.pixels, out, c.bits, false), c.pixels);
    for (int i = 0; i < c.pixels; ++i) EXPECT_EQ(out[i], 10 + c.indexes[static_cast<std::size_t>(i)]) << i;
  }
}

TEST(Dither, PixelsAboveTheirMatrixEntryTurnWhite) {
  unsigned char matrix[256];
  for (int i = 0; i < 256; ++i) matrix[i] = static_cast<unsigned char>(i);
  // 8-bit pixels through a colour table of gray entries (blue, green, red, reserved).
  Bytes table;
  for (int i = 0; i < 256; ++i) table.insert(table.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i), static_cast<unsigned char>(i), 0});
  struct Case {
    char const* what;
    int bits;
    Bytes row;  // one DIB row (stride 4)
    int width;
    unsigned char expected;
  } const cases[] = {
      // The matrix entry of column x is x here.
      {"entry 5 is gray 1.5 + 2.95 + 0.55 = 5: columns 0-4 white, 5 (equal) on set", 8, {5, 5, 5, 5, 5, 5, 5, 5}, 8, 0x07},
      {"24-bit white everywhere: all white", 24, Bytes(24, 255), 8, 0x00},
      {"24-bit black: all set", 24, Bytes(24, 0), 8, 0xFF},
      {"16-bit 0x7FFF is white", 16, {0xFF, 0x7F, 0xFF, 0x7F, 0, 0, 0, 0}, 2, 0x3F},
      {"1-bit, table beyond the entries is black", 1, {0xFF, 0, 0, 0}, 8, 0xFF},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes row = c.row;
    row.resize((row.size() + 3) & ~std::size_t{3}, 0);
    unsigned char out[1] = {0xFF};
    int count = c.bits == 1 ? 1 : 256;
    DitherToMonochrome(out, row.data(), table.data(), count, c.bits, c.width, 1, matrix);
    EXPECT_EQ(out[0], c.expected);
  }
}

TEST(Dither, AGrayEqualToItsMatrixEntryLeavesTheBitSet) {
  unsigned char matrix[256];
  for (int i = 0; i < 256; ++i) matrix[i] = 100;
  struct Case {
    unsigned char red, green, blue;
    unsigned char expected;
  } const cases[] = {
      {100, 100, 100, 0x80},  // 30 + 59 + 11 = 100: equal to the entry, stays set
      {99, 100, 101, 0x80},   // 29.7 + 59 + 11.11 = 99.81, rounded to 100: equal, stays set
      {101, 101, 101, 0x00},  // 30.3 + 59.59 + 11.11 = 101: white
      {102, 102, 102, 0x00},  // 102
      {200, 0, 0, 0x80},      // 60
      {0, 200, 0, 0x00},      // 118
  };
  for (auto const& c : cases) {
    Bytes row = {c.blue, c.green, c.red, 0};
    unsigned char out[1] = {0xFF};
    DitherToMonochrome(out, row.data(), nullptr, 0, 24, 1, 1, matrix);
    EXPECT_EQ(out[0] & 0x80, c.expected) << int(c.red) << " " << int(c.green) << " " << int(c.blue);
  }
}

TEST(Dither, WhitePaperTakesNoDotEvenFromACellOf255) {
  unsigned char matrix[256];
  for (int i = 0; i < 256; ++i) matrix[i] = 255;
  struct Case {
    unsigned char red, green, blue;
    unsigned char expected;
  } const cases[] = {
      {255, 255, 255, 0x00},  // white is the paper
      {254, 254, 254, 0x80},  // the lightest gray below white is still inked by a cell of 255
      {255, 255, 253, 0x00},  // 76.5 + 150.45 + 27.83 = 254.78, rounded to white
      {0, 0, 0, 0x80},
  };
  for (auto const& c : cases) {
    Bytes row = {c.blue, c.green, c.red, 0};
    unsigned char out[1] = {0xFF};
    DitherToMonochrome(out, row.data(), nullptr, 0, 24, 1, 1, matrix);
    EXPECT_EQ(out[0] & 0x80, c.expected) << int(c.red) << " " << int(c.green) << " " << int(c.blue);
  }
}

// An ordered dither written apart from the code under test, from what a dither must do: the
// luminance 0.3 R + 0.59 G + 0.11 B taken exactly and rounded to the nearest of the 256 levels;
// a level at or below its cell (y mod Y, x mod X) inks the dot, except white, which is paper.
// Bits past the width stay set, as the caller prefills them.
constexpr char kPythonDither[] = R"(import sys
from fractions import Fraction
w, h, sx, sy = map(int, sys.stdin.readline().split())
matrix = bytes.fromhex(sys.stdin.readline().strip())
pixels = bytes.fromhex(sys.stdin.readline().strip())
out = []
for y in range(h):
    bits = []
    for x in range(w):
        r, g, b = pixels[(y * w + x) * 3:(y * w + x) * 3 + 3]
        luminance = Fraction(3, 10) * r + Fraction(59, 100) * g + Fraction(11, 100) * b
        level = int(luminance + Fraction(1, 2))
        bits.append(level < 255 and level <= matrix[(y % sy) * sx + x % sx])
    bits += [True] * (-w % 8)
    out += [sum(0x80 >> i for i in range(8) if bits[k + i]) for k in range(0, len(bits), 8)]
print(bytes(out).hex())
)";

TEST(Dither, MatricesOfEverySizeAgreeWithAnIndependentOrderedDither) {
  tlm::testing::TempRoot root;
  std::string const python = tlm::testing::FindTool("python3");
  ASSERT_FALSE(python.empty());
  // Sizes the halftone choice hands out; a width and height that are multiples of none of them.
  struct Case {
    int sizeX, sizeY;
  } const cases[] = {{12, 8}, {16, 16}, {24, 24}};
  int const width = 37, height = 29;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<unsigned char>(seed >> 16);
  };
  Bytes rgb;  // red, green, blue a pixel, the rows in the order the dither reads them
  for (int i = 0; i < width * height; ++i) {
    // Paper white and full black among the random colours: the two levels every matrix must keep.
    unsigned char const fixed = i % 7 == 0 ? 255 : 0;
    for (int c = 0; c < 3; ++c) rgb.push_back(i % 7 == 0 || i % 11 == 0 ? fixed : next());
  }
  std::size_t const stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  Bytes rows(stride * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)  // DIB pixels are blue, green, red
        rows[stride * y + x * 3 + c] = rgb[(static_cast<std::size_t>(y) * width + x) * 3 + 2 - c];
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.sizeX) + " x " + std::to_string(c.sizeY));
    // Exactly X x Y bytes on the heap, so that a read past the matrix is caught.
    auto matrix = std::make_unique<unsigned char[]>(static_cast<std::size_t>(c.sizeX) * c.sizeY);
    Bytes matrixCopy;
    for (int i = 0; i < c.sizeX * c.sizeY; ++i) matrixCopy.push_back(matrix[i] = next());
    Bytes out(static_cast<std::size_t>((width + 7) / 8) * height, 0xFF);
    DitherToMonochrome(out.data(), rows.data(), nullptr, 0, 24, width, height, matrix.get(),
                       static_cast<std::size_t>(c.sizeX) * c.sizeY, c.sizeX, c.sizeY);
    tlm::testing::WriteFile(root.Path() / "dither.py", kPythonDither);
    tlm::testing::WriteFile(root.Path() / "in.txt", std::to_string(width) + " " + std::to_string(height) + " " +
                                                        std::to_string(c.sizeX) + " " + std::to_string(c.sizeY) +
                                                        "\n" + Hex(matrixCopy) + "\n" + Hex(rgb) + "\n");
    auto run = tlm::testing::RunTool({"/bin/sh", "-c", "\"$0\" dither.py < in.txt", python}, root.Path());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Hex(out) + "\n", run.out);
  }
}

TEST(Dither, AMatrixShorterThanItsSizesIsNotUsed) {
  Bytes matrix(95, 0);  // one byte short of 12 x 8
  Bytes row = {0, 0, 0, 0};
  unsigned char out[1] = {0xFF};
  DitherToMonochrome(out, row.data(), nullptr, 0, 24, 1, 1, matrix.data(), matrix.size(), 12, 8);
  EXPECT_EQ(out[0], 0xFF);
  Bytes white = {255, 255, 255, 0};
  DitherToMonochrome(out, white.data(), nullptr, 0, 24, 1, 1, matrix.data(), matrix.size(), 12, 8);
  EXPECT_EQ(out[0], 0xFF) << "nothing is cleared from a matrix that does not fit its sizes";
}

}  // namespace
