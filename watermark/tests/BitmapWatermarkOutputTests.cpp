// Bitmap watermark output: PCL 5 raster rows read back by the tests' raster reader, PCL XL image
// blocks read by the tests' PCL XL reader (JPEG blocks decoded by djpeg), and the PostScript
// definition's ASCII85 rows decoded and its drawing rendered by Ghostscript.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "DrawPCLBitmap.h"
#include "DrawPSBitmap.h"
#include "Pcl5RasterReader.h"
#include "PclXlReader.h"
#include "TempRoot.h"
#include "tlmwin/windows.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Pixel = std::function<std::uint32_t(int x, int y)>;  // 0xRRGGBB of a pixel counted from the top

// The writers open this name through CreateFileW and the tests read it back through MapPath, so
// both ends must keep using the same constant.
constexpr char16_t kOut[] = u"C:\\wm\\out.bin";

// A bottom-up 24-bit packed DIB in movable global memory.
HGLOBAL MakeDib(int width, int height, Pixel const& pixel) {
  // Each row is rounded up to a multiple of four bytes, as a DIB requires: 10 pixels take 30 bytes
  // and are stored in 32, 2 pixels take 6 and are stored in 8.
  std::size_t const stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::size_t const size = sizeof(BITMAPINFOHEADER) + stride * height;
  // The zeroed memory gives the padding at the end of each row a fixed value, so the bytes a
  // writer reads are the same on every run.
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(handle));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  // A positive height marks the rows as stored bottom-up, which is what the row arithmetic in the
  // loop below relies on.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(stride * height);
  std::memcpy(bytes, &header, sizeof header);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t const rgb = pixel(x, y);
      // Row y counts from the top while storage starts at the bottom: with height 3, y = 0 goes to
      // the third stored row and y = 2 to the first.
      unsigned char* p = bytes + sizeof header + stride * (height - 1 - y) + x * 3;
      // A 24-bit DIB holds blue, green, red, so the low byte of 0xRRGGBB is written first.
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
    }
  GlobalUnlock(handle);
  return handle;
}

// Owns the DIBs the tests make and the folder the output goes to. `root` is a member, so it exists
// before the constructor body maps and creates the folder, and it outlives the destructor body
// that frees the DIBs.
struct BitmapOutput : ::testing::Test {
  BitmapOutput() { std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm")); }
  ~BitmapOutput() override {
    for (HGLOBAL dib : dibs) GlobalFree(dib);
  }
  // Records the handle for the destructor and returns it in one step, so a test can pass the DIB
  // straight to a writer and stop at a failed assertion without leaking it.
  HGLOBAL Dib(int width, int height, Pixel const& pixel) { return dibs.emplace_back(MakeDib(width, height, pixel)); }
  static HANDLE Open() {
    // CREATE_ALWAYS empties the file, so a loop over several cases never reads bytes left by the
    // case before. The handle goes to the writer; the tests do not close it themselves.
    return CreateFileW(kOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  static std::string Written() {
    // Binary mode matters: raster and compressed data may hold any byte value, line-end bytes
    // included.
    std::ifstream in(tlm::platform::MapPath(kOut), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static Bytes AsBytes(std::string const& text) { return Bytes(text.begin(), text.end()); }

  tlm::testing::TempRoot root;
  std::vector<HGLOBAL> dibs;
};

std::string Esc(std::string const& text) { return "\x1b" + text; }

std::size_t Count(std::string const& haystack, std::string const& needle) {
  std::size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST_F(BitmapOutput, Pcl5RasterRowsReadBack) {
  // With cells of zero a black pixel keeps its bit and a white one loses it. In the 10-pixel case
  // the even columns are black: the first byte is 10101010 (0xAA), the second is 10 followed by
  // six prefilled ones, 10111111 (0xBF).
  unsigned char const zeros[256] = {};
  HalftoneMatrix const matrix{zeros, sizeof zeros, 16, 16};
  struct Case {
    char const* what;
    bool colour;
    int width, height;
    Pixel pixel;
    std::vector<std::string> present;  // texts the stream holds
    std::vector<Bytes> rows;           // the rows the reader makes of it
  } const cases[] = {
      {"monochrome, 8 black pixels, two equal rows: the first row whole, then an empty delta row",
       false, 8, 2, [](int, int) { return 0x000000u; },
       {Esc("*b1W") + "\xFF" + Esc("*b3M") + Esc("*b0W") + Esc("*rC"), Esc("*r8S"), Esc("*r2T"), Esc("*r1A")},
       {{0xFF}, {0xFF}}},
      {"monochrome, white pixels are cleared by a matrix of zeros", false, 10, 1,
       [](int x, int) { return x % 2 ? 0xFFFFFFu : 0u; }, {Esc("*b2W")}, {{0xAA, 0xBF}}},  // bits past the width stay as prefilled
      {"colour rows in red, green, blue order, top row first", true, 2, 3,
       [](int x, int y) { return static_cast<std::uint32_t>(0x102030 * (y + 1) + x); },
       {Esc("*r3A"), Esc("*t6H"), Esc("&p6S")},
       {{0x10, 0x20, 0x30, 0x10, 0x20, 0x31}, {0x20, 0x40, 0x60, 0x20, 0x40, 0x61}, {0x30, 0x60, 0x90, 0x30, 0x60, 0x91}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The writer lives in its own block so that it is destroyed before the file is read back.
      DrawPCLBitmap writer(nullptr, nullptr, c.colour);
      ASSERT_TRUE(writer.DrawPcl5Raster(Dib(c.width, c.height, c.pixel), RECT{30, 40, 30 + c.width, 40 + c.height},
                                        c.width, c.height, 240, 0, Open(), matrix));
    }
    std::string const out = Written();
    // The failure message leaves out the leading escape character, which a terminal would
    // otherwise act on.
    for (auto const& text : c.present) EXPECT_NE(out.find(text), std::string::npos) << text.substr(1);
    EXPECT_EQ(Count(out, Esc("*b3M")), c.rows.size() > 1 && !c.colour ? 1u : Count(out, Esc("*b3M")));
    // The cursor position must come from the rectangle's left and top, 30 and 40, whatever the
    // image's size.
    EXPECT_NE(out.find(Esc("*p30X") + Esc("*p40Y")), std::string::npos);
    // The reader is told the row length in bytes, taken from the expected rows: 1 for 8 monochrome
    // pixels, 2 for 10, and 6 for two colour pixels.
    auto rows = tlm::testing::Pcl5RasterReader::Read(out, c.rows.front().size());
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST_F(BitmapOutput, MonochromePcl5RowsFollowTheMatrixOfTheirSize) {
  // A 12 x 8 matrix whose row r holds r x 30 in every cell: mid gray (127) stays set in rows 5 to 7.
  Bytes cells;
  for (int r = 0; r < 8; ++r) cells.insert(cells.end(), 12, static_cast<unsigned char>(r * 30));
  // The width comes before the height. As 12 and 8 differ, a writer that swapped them, or assumed
  // 16 x 16, would give other rows.
  HalftoneMatrix const matrix{cells.data(), cells.size(), 12, 8};
  {
    DrawPCLBitmap writer(nullptr, nullptr, false);
    ASSERT_TRUE(writer.DrawPcl5Raster(Dib(8, 10, [](int, int) { return 0x7F7F7Fu; }), RECT{0, 0, 8, 10}, 8, 10, 300, 0,
                                      Open(), matrix));
  }
  auto rows = tlm::testing::Pcl5RasterReader::Read(Written(), 1);
  ASSERT_TRUE(rows);
  std::vector<Bytes> expected;
  // Row 4 holds 120, below 127, and row 5 holds 150, above it, so image rows 5 to 7 are inked.
  // Rows 8 and 9 wrap round to matrix rows 0 and 1 and are clear again.
  for (int y = 0; y < 10; ++y) expected.push_back({static_cast<unsigned char>((y % 8) * 30 >= 127 ? 0xFF : 0x00)});
  EXPECT_EQ(*rows, expected);
}

// The halftone matrices of the project's table, read from the table itself: name, sizes, cells.
struct TableMatrix {
  std::string name;
  int sizeX, sizeY;
  Bytes cells;
};
// Reads tab-separated lines of name, width, height and cells as hexadecimal pairs. A file that
// cannot be opened gives an empty list, so the caller has to check the count; a size that is not a
// number makes std::stoi throw.
std::vector<TableMatrix> HalftoneTable() {
  std::ifstream in(std::filesystem::path(TLM_SOURCE_DIR) / "complugins/printfeatures/tables/halftones.tsv");
  std::vector<TableMatrix> matrices;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("name\t", 0) == 0) continue;
    std::vector<std::string> fields;
    // Splits at tabs and keeps empty fields, so the later fields hold their positions. On the last
    // field `tab` is npos and substr runs to the end of the line.
    for (std::size_t at = 0;;) {
      std::size_t const tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (fields.size() < 4) continue;
    TableMatrix m{fields[0], std::stoi(fields[1]), std::stoi(fields[2]), {}};
    // Two digits make one cell: "1F" becomes 31. A single digit left at the end is not read.
    for (std::size_t i = 0; i + 1 < fields[3].size(); i += 2)
      m.cells.push_back(static_cast<unsigned char>(std::stoi(fields[3].substr(i, 2), nullptr, 16)));
    matrices.push_back(m);
  }
  return matrices;
}

TEST_F(BitmapOutput, MonochromePcl5LeavesWhitePaperAndInksBlackWithEveryMatrix) {
  std::vector<TableMatrix> matrices = HalftoneTable();
  // Without this check a missing or unread table would let the loop below pass having tried no
  // matrix of the project.
  ASSERT_GE(matrices.size(), 20u) << "the project's halftone table";
  // Added after the count so that it does not help to reach it. Its empty cells become a null
  // pointer below, which is how a writer is asked for its own matrix.
  matrices.insert(matrices.begin(), TableMatrix{"built-in (no matrix given)", 16, 16, {}});
  // Rows 0-47 white, 48-95 black; 48 columns meet every column of the 12-, 16- and 24-wide
  // matrices, and 48 rows every row of them.
  int const width = 48, height = 96;
  for (auto const& m : matrices) {
    SCOPED_TRACE(m.name);
    if (!m.cells.empty()) {
      // A table row whose cell count disagrees with its sizes stops the test here, before the
      // writer gets a matrix described wrongly.
      ASSERT_EQ(m.cells.size(), static_cast<std::size_t>(m.sizeX) * m.sizeY);
    }
    HalftoneMatrix const matrix{m.cells.empty() ? nullptr : m.cells.data(), m.cells.size(), m.sizeX, m.sizeY};
    {
      DrawPCLBitmap writer(nullptr, nullptr, false);
      ASSERT_TRUE(writer.DrawPcl5Raster(Dib(width, height, [](int, int y) { return y < 48 ? 0xFFFFFFu : 0u; }),
                                        RECT{0, 0, width, height}, width, height, 600, 0, Open(), matrix));
    }
    // The width of 48 is a multiple of 8, so a row is exactly 6 bytes and no padding bits can be
    // mistaken for dots.
    auto rows = tlm::testing::Pcl5RasterReader::Read(Written(), width / 8);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), static_cast<std::size_t>(height));
    int whiteDots = 0, blackGaps = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 5.
        bool const inked = ((*rows)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
        if (y < 48 && inked) ++whiteDots;
        if (y >= 48 && !inked) ++blackGaps;
      }
    EXPECT_EQ(whiteDots, 0) << "dots printed on white paper";
    EXPECT_EQ(blackGaps, 0) << "gaps left in black";
  }
}

// The bytes of one PackBits stream.
Bytes UnpackBits(Bytes const& in) {
  // A control byte n from 0 to 127 copies the next n + 1 bytes; one from -1 to -127 repeats the
  // next byte 1 - n times, so 0xFE (-2) gives three copies; -128 stands for nothing. The input
  // must be a complete stream, as the counts are not compared with its end.
  Bytes out;
  for (std::size_t i = 0; i < in.size();) {
    int const n = static_cast<signed char>(in[i++]);
    if (n >= 0) {
      out.insert(out.end(), in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i + n + 1));
      i += static_cast<std::size_t>(n) + 1;
    } else if (n != -128) {
      out.insert(out.end(), static_cast<std::size_t>(1 - n), in[i++]);
    }
  }
  return out;
}

std::vector<std::string> ImageBlocks(std::vector<std::string> const& lines) {
  std::vector<std::string> blocks;
  for (auto const& line : lines)
    if (line.rfind("ReadImage", 0) == 0) blocks.push_back(line);
  return blocks;
}

TEST_F(BitmapOutput, PclXlImageBlocks) {
  struct Case {
    char const* what;
    bool colour;
    int width, height;
    Pixel pixel;
    std::vector<std::string> blocks;
  } const cases[] = {
      {"monochrome: one run-length block, no pad attribute", false, 10, 2, [](int x, int) { return x * 0x111111u; },
       {"ReadImage StartLine=0 BlockHeight=2 CompressMode=1 data="}},
      {"monochrome 1000 x 1000: blocks of 350, 350 and 300 rows", false, 1000, 1000, [](int, int) { return 0u; },
       {"ReadImage StartLine=0 BlockHeight=350 CompressMode=1 data=",
        "ReadImage StartLine=350 BlockHeight=350 CompressMode=1 data=",
        "ReadImage StartLine=700 BlockHeight=300 CompressMode=1 data="}},
      {"colour noise, whose JPEG is larger: uncompressed rows", true, 16, 16,
       [](int x, int y) { return static_cast<std::uint32_t>((x * 2654435761u) ^ (y * 40503u * 977u)) & 0xFFFFFFu; },
       {"ReadImage StartLine=0 BlockHeight=16 CompressMode=0 data=768"}},
      {"colour, smooth: one JPEG block", true, 64, 48, [](int x, int y) { return 0x800000u + x * 0x100u + y; },
       {"ReadImage StartLine=0 BlockHeight=48 CompressMode=2 PadBytesMultiple=3 data="}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    {
      DrawPCLBitmap writer(nullptr, nullptr, c.colour);
      ASSERT_TRUE(writer.DrawPclXlImage(Dib(c.width, c.height, c.pixel), RECT{5, 6, 0, 0}, c.width * 2, c.height * 2,
                                        0, Open()));
    }
    Bytes const out = AsBytes(Written());
    auto lines = tlm::testing::PclXlReader::Read(out);
    ASSERT_TRUE(lines) << "the whole stream reads";
    auto blocks = ImageBlocks(*lines);
    ASSERT_EQ(blocks.size(), c.blocks.size());
    // The expected texts are prefixes. They leave the length of compressed data open, since it
    // depends on the encoder, but the uncompressed block states its length: 16 x 16 x 3 = 768.
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].rfind(c.blocks[i], 0), 0u) << blocks[i];
    EXPECT_EQ(lines->back(), "EndImage");
    std::string const colour = c.colour ? "ColorSpace=2" : "ColorSpace=1";
    bool found = false;
    for (auto const& line : *lines) found |= line == "SetColorSpace " + colour;
    EXPECT_TRUE(found);
    if (c.width == 10) {
      // The only block sits just before EndImage: two rows of 10 gray bytes padded to 12.
      std::size_t const length = std::stoul(blocks[0].substr(blocks[0].find("data=") + 5));
      // EndImage is the single last byte of the stream, so the block's data is the `length` bytes
      // just before it.
      Bytes const packed(out.end() - 1 - static_cast<long>(length), out.end() - 1);
      Bytes row = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0, 0};
      Bytes two = row;
      two.insert(two.end(), row.begin(), row.end());
      // The gray of column x is x times 0x11, and the two zeros padding each row must be part of
      // the compressed data.
      EXPECT_EQ(UnpackBits(packed), two);
    }
    if (c.colour && c.width == 64) {
      // The JPEG block cut out of the stream is a whole image djpeg decodes at the source size.
      std::size_t const length = std::stoul(blocks[0].substr(blocks[0].find("data=") + 5));
      std::string const jpeg(out.end() - 1 - static_cast<long>(length), out.end() - 1);
      auto ppm = tlm::testing::RunTool({"djpeg", "-pnm"}, {}, jpeg);
      ASSERT_TRUE(ppm);
      EXPECT_EQ(ppm->rfind("P6\n64 48\n255\n", 0), 0u);
      // The decoded colour is the source's: red high, blue low in the first pixel.
      std::size_t const first = std::string("P6\n64 48\n255\n").size();
      // JPEG is lossy, hence the tolerance. The first source pixel is 0x800000, so swapped red and
      // blue would miss by far more than 6.
      EXPECT_NEAR(static_cast<unsigned char>((*ppm)[first]), 0x80, 6);
      EXPECT_NEAR(static_cast<unsigned char>((*ppm)[first + 2]), 0x00, 6);
    }
  }
}

// What Ghostscript's ASCII85Decode filter makes of `text`, as hexadecimal.
std::string GhostscriptAscii85(std::string const& text) {
  // The program decodes up to 4096 bytes at a time. At the end of the data readstring returns a
  // last, possibly shorter string together with false, so the loop writes that string first and
  // only then exits.
  auto out = tlm::testing::RunTool({"gs", "-q", "-dSAFER", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-c",
                                    "/in (%stdin) (r) file /ASCII85Decode filter def /out (%stdout) (w) file def "
                                    "{ in 4096 string readstring exch out exch writehexstring not { exit } if } loop "
                                    "out flushfile quit"},
                                   {}, text);
  // The fallback text is not hexadecimal, so a tool that did not run fails the comparison instead
  // of passing for empty output.
  return out ? *out : "gs failed";
}

TEST_F(BitmapOutput, Ascii85GroupsDecodeInGhostscript) {
  struct Case {
    char const* what;
    Bytes bytes;
    std::string text;
  } const cases[] = {
      {"7 bytes: a five-character group, a four-character group, the end", {1, 2, 3, 4, 5, 6, 7}, "!<N?+\"U52~>"},
      {"all white", {0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!~>"},
      {"all zero", {0, 0, 0, 0, 9}, "z#l~>"},
      {"one byte", {0x80}, "J,~>"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    {
      DrawPSBitmap writer(nullptr, nullptr, false);
      HANDLE out = Open();
      // Draw hands the handle over; here the row writer is driven alone, through a draw of nothing.
      writer.Draw(nullptr, RECT{}, 0, 0, 0, 0, 0, 1, 0, out);
      // A remainder of n bytes becomes n + 1 characters: the three bytes left of seven give four,
      // and the 9 after four zeros gives "#l", following the "z" that stands for a whole zero
      // group.
      writer.WriteAscii85Row(c.bytes.data(), static_cast<int>(c.bytes.size()));
    }
    std::string const text = Written();
    // The exact text is checked as well as the decoded bytes, since different encodings, such as
    // "!!!!!" and "z" for four zeros, decode alike.
    EXPECT_EQ(text, c.text);
    std::string hex;
    for (unsigned char b : c.bytes) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", b);
      hex += two;
    }
    EXPECT_EQ(GhostscriptAscii85(text), hex);
  }
}

// Checks the stored row order by running the output, so it holds however each row is packed. The
// middle row starts with a different gray, which also shows a row reversed from left to right.
TEST_F(BitmapOutput, PostScriptRowsArePlainTopDownAndBlendedBottomUp) {
  // Three rows of one gray each, two of them packable; Ghostscript runs the definition and
  // lists the rows it stored.
  auto gray = [](int x, int y) { return static_cast<std::uint32_t>((y == 1 && x == 0 ? 0x10 : 0x40 * (y + 1)) * 0x010101u); };
  for (DWORD flags : {0u, 0x2u}) {
    SCOPED_TRACE(flags);
    {
      DrawPSBitmap writer(nullptr, nullptr, false);
      ASSERT_TRUE(writer.Draw(Dib(6, 3, gray), RECT{0, 0, 6, 3}, 100, 100, 6, 3, 72, 1, flags, Open()));
    }
    std::string const out = Written();
    std::size_t const end = out.find("%%End Talmo Watermark Definition");
    ASSERT_NE(end, std::string::npos);
    // The output is cut before its end marker and a listing loop is put in its place. For each
    // element of xWMpicstr the stack is reordered to file, file, string, so that one copy of the
    // file takes the hexadecimal and the other the line break.
    std::string const job = out.substr(0, end) +
                            "\nxWMpicstr { (%stdout) (w) file dup 3 -1 roll writehexstring (\\n) writestring } forall "
                            "end quit\n";
    auto listed = tlm::testing::RunTool({"gs", "-q", "-dSAFER", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-"}, {}, job);
    ASSERT_TRUE(listed);
    std::string const rows[] = {"404040404040\n", "108080808080\n", "c0c0c0c0c0c0\n"};
    // Each of the six pixels is one gray byte, two digits in the listing. Flag 0x2 must turn the
    // order of the rows round and leave their contents alone.
    EXPECT_EQ(*listed, flags ? rows[2] + rows[1] + rows[0] : rows[0] + rows[1] + rows[2]);
  }
}

}  // namespace
