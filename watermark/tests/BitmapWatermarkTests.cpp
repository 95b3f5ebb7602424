// Bitmap watermarks: BMP files (written by an independent python3 writer) read into packed DIBs
// and refused when crafted, a PCL 5 image wider than the page cut at both edges, and the
// PostScript macro of a lightened image rendered by Ghostscript.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CBmpWaterMark.h"
#include "PackedDib.h"
#include "Pcl5RasterReader.h"
#include "TempRoot.h"
#include "UTF8Ini.h"
#include "WatermarkDraw.h"
#include "WatermarkMacro.h"
#include "tlmwin/gdi.h"
#include "tlmwin/windows.h"

namespace {

using tlm::testing::RunTool;

constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
constexpr char16_t kImage[] = u"C:\\wm\\picture one.bmp";
constexpr char16_t kOut[] = u"C:\\wm\\XWM1.tmp";

// Writes an uncompressed bottom-up BMP: path depth width height pattern pixels-per-metre.
// "diag": black where x == y or x == width - 1, else white. "edges": black in the first and last
// 130 columns. "corner": white in the top-left quarter, else black.
constexpr char kWriter[] = R"PY(
import struct, sys
path, depth, w, h, pattern, ppm = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], int(sys.argv[6])
def black(x, y):
    if pattern == 'diag': return x == y or x == w - 1
    if pattern == 'edges': return x < 130 or x >= w - 130
    return not (x < w // 2 and y < h // 2)
stride = (depth * w + 31) // 32 * 4
table = b''
if depth <= 8:
    colours = 1 << depth if depth < 8 else 2
    table = b'\x00\x00\x00\x00' + b'\xff\xff\xff\x00' + b'\x00\x00\x00\x00' * (colours - 2)
rows = b''
for y in range(h - 1, -1, -1):
    bits = 0; nbits = 0; row = bytearray()
    for x in range(w):
        b = black(x, y)
        if depth == 24: row += b'\x00\x00\x00' if b else b'\xff\xff\xff'
        elif depth == 16: row += struct.pack('<H', 0 if b else 0x7fff)
        else:
            bits = (bits << depth) | (0 if b else 1); nbits += depth
            if nbits == 8: row.append(bits); bits = 0; nbits = 0
    if depth < 8 and nbits: row.append(bits << (8 - nbits))
    rows += bytes(row) + b'\x00' * (stride - len(row))
used = 2 if depth == 8 else 0
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, depth, 0, len(rows), ppm, ppm, used, 0)
offset = 14 + len(info) + len(table)
open(path, 'wb').write(b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + info + table + rows)
)PY";

struct BitmapWatermark : ::testing::Test {
  BitmapWatermark() { std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm")); }

  std::filesystem::path ImagePath() const { return tlm::platform::MapPath(kImage); }
  void WriteBmp(int depth, int width, int height, char const* pattern, int ppm = 10000) {
    ASSERT_TRUE(RunTool({"python3", "-c", kWriter, ImagePath().string(), std::to_string(depth), std::to_string(width),
                         std::to_string(height), pattern, std::to_string(ppm)}));
  }
  std::string ImageBytes() const {
    std::ifstream in(ImagePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void SetImageBytes(std::string const& bytes) const {
    std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // A bitmap watermark of the image in section 1.
  static void Store(int density) {
    UTF8Ini ini;
    ini.WritePrivateProfileStringW(u"General", u"NextID", u"2", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Version", u"4", kFile);
    ini.WritePrivateProfileStringW(u"1", u"BmpFile", kImage, kFile);
    ini.WritePrivateProfileStringW(u"1", u"Scale", u"100", kFile);
    std::string const d = std::to_string(density);
    ini.WritePrivateProfileStringW(u"1", u"Density", std::u16string(d.begin(), d.end()).c_str(), kFile);
  }
  // What xWmDraw writes for a Letter portrait page at `dpi`.
  static std::string Draw(DWORD flags, DWORD languageFlags, int dpi, int* result) {
    DEVMODEW devmode{};
    devmode.dmPaperWidth = 2159;
    devmode.dmPaperLength = 2794;
    devmode.dmOrientation = 1;
    devmode.dmPrintQuality = static_cast<short>(dpi);
    devmode.dmYResolution = static_cast<short>(dpi);
    devmode.dmColor = 1;
    HANDLE out = CreateFileW(kOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    HDC dc = tlm::platform::CreateResolutionDC(dpi, dpi);
    *result = xWmDraw(nullptr, dc, 1, flags, nullptr, &devmode, 100, kFile, out, languageFlags, nullptr, FALSE);
    DeleteDC(dc);
    std::ifstream in(tlm::platform::MapPath(kOut), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  tlm::testing::TempRoot root;
};

// Whether pixel (x, y from the top) of the DIB is black, read through its own colour table.
bool BlackAt(PackedDib const& dib, int x, int y) {
  std::vector<unsigned char> rgb(dib.RowBytes(true));
  dib.ConvertRow(y, nullptr, true, false, rgb.data());
  return rgb[static_cast<std::size_t>(x) * 3] < 128;
}

TEST_F(BitmapWatermark, BmpFilesOfEveryDepthLoadIntoPackedDibs) {
  for (int depth : {1, 4, 8, 16, 24}) {
    SCOPED_TRACE(depth);
    WriteBmp(depth, 7, 5, "diag");
    HGLOBAL handle = LoadBmpAsDib(kImage);
    ASSERT_TRUE(handle);
    auto const* bytes = static_cast<unsigned char const*>(GlobalLock(handle));
    PackedDib const dib(bytes, GlobalSize(handle));
    ASSERT_TRUE(dib.Valid());
    EXPECT_EQ(dib.BitCount(), depth);
    std::string seen, wanted;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        seen += BlackAt(dib, x, y) ? '#' : '.';
        wanted += (x == y || x == 6) ? '#' : '.';
      }
    EXPECT_EQ(seen, wanted);
    SIZE physical{};
    EXPECT_TRUE(GetDibPhysicalSize(bytes, GlobalSize(handle), physical));
    EXPECT_EQ(physical.cx, 7);
    EXPECT_EQ(physical.cy, 5);
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
}

TEST_F(BitmapWatermark, CraftedBmpFilesAreRefused) {
  WriteBmp(8, 7, 5, "diag");
  std::string const good = ImageBytes();
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  struct Case {
    char const* what;
    std::string bytes;
  } const cases[] = {
      {"truncated rows", good.substr(0, good.size() - 3)},
      {"truncated header", good.substr(0, 30)},
      {"not a BMP", "XY" + good.substr(2)},
      {"a palette of 300 colours", patched(14 + 32, 300)},
      {"a palette past the file", patched(14 + 32, 256)},
      {"rows before the palette's end", patched(10, 14 + 40)},
      {"rows past the file", patched(10, static_cast<std::uint32_t>(good.size() + 1))},
      {"a picture far larger than its rows (bound)", patched(14 + 4, 60000)},  // height patched below
      {"run-length compression", patched(14 + 16, 1)},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.bytes;
    if (std::string(c.what).find("bound") != std::string::npos) {
      std::uint32_t const height = 60000;
      std::memcpy(bytes.data() + 14 + 8, &height, 4);
    }
    SetImageBytes(bytes);
    HGLOBAL handle = LoadBmpAsDib(kImage);
    EXPECT_FALSE(handle);
    if (handle) GlobalFree(handle);
  }
  SetImageBytes(good);
  HGLOBAL handle = LoadBmpAsDib(kImage);
  EXPECT_TRUE(handle) << "the unpatched file loads";
  GlobalFree(handle);
  // A folder or a missing file where the image belongs.
  std::filesystem::remove(ImagePath());
  EXPECT_FALSE(LoadBmpAsDib(kImage));
  std::filesystem::create_directory(ImagePath());
  EXPECT_FALSE(LoadBmpAsDib(kImage));
  std::filesystem::remove(ImagePath());
  ASSERT_EQ(::mkfifo(ImagePath().c_str(), 0600), 0);
  EXPECT_FALSE(LoadBmpAsDib(kImage)) << "a FIFO is refused without waiting for a writer";
}

TEST_F(BitmapWatermark, Pcl5ImageWiderThanThePageIsCutAtBothEdges) {
  // At 254 dpi an image pixel is a device pixel: 2400 columns on a page of 2159, centred, lose
  // 120 on the left and 121 on the right; the image's black borders are 130 wide.
  WriteBmp(24, 2400, 4, "edges");
  Store(100);
  int result = 0;
  std::string const out = Draw(0, 0x80, 254, &result);
  EXPECT_EQ(result, 1);
  EXPECT_NE(out.find("\x1b*r2159S"), std::string::npos) << "only the visible width is sent";
  EXPECT_NE(out.find("\x1b*r4T"), std::string::npos);
  EXPECT_NE(out.find("\x1b*p0X"), std::string::npos) << "the cut image starts at the page's left edge";
  std::size_t const rowBytes = (2159 + 7) / 8;
  auto rows = tlm::testing::Pcl5RasterReader::Read(out, rowBytes);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 4u);
  for (auto const& row : *rows) {
    auto bit = [&](int x) { return (row[static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1; };
    std::string seen;
    for (int x : {0, 9, 10, 11, 1000, 2148, 2149, 2150, 2158}) seen += bit(x) ? '#' : '.';
    // Image columns 120..2278 are visible: 120..129 and 2270..2278 of them black.
    EXPECT_EQ(seen, "##.....##");
  }
}

TEST_F(BitmapWatermark, PostScriptMacroRendersTheLightenedImage) {
  // 100 x 100 pixels at 72 dpi on a Letter page at 72 dpi: the image covers (256, 346)-(356, 446);
  // its top-left quarter is white, the rest black lightened by half to mid gray.
  WriteBmp(24, 100, 100, "corner", 2835);
  Store(50);
  int result = 0;
  std::string const file = Draw(0x4, 0x200, 72, &result);
  ASSERT_EQ(result, 1);
  ASSERT_FALSE(file.empty());
  PDLMACRO* macro = BuildWatermarkMacro(kOut, kFile, 0x200, 1, 0x4, nullptr);
  ASSERT_TRUE(macro);
  auto parts = WatermarkMacroPartsOf(macro);
  Gen5xGenerateWmPDLCleanup(macro);
  std::ifstream prologIn(std::string(TLM_SOURCE_DIR) + "/host/basedriver/WatermarkProlog.ps");
  std::string job(std::istreambuf_iterator<char>(prologIn), {});
  job += parts.definition + parts.invocation + "showpage\n";
  auto pgm = RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72", "-g612x792",
                      "-sOutputFile=-", "-"},
                     {}, job);
  ASSERT_TRUE(pgm) << "Ghostscript stopped on the macro";
  std::string const header = "612 792\n255\n";
  std::size_t const start = pgm->find(header);
  ASSERT_NE(start, std::string::npos);
  std::string const pixels = pgm->substr(start + header.size());
  ASSERT_EQ(pixels.size(), 612u * 792u);
  auto at = [&](int x, int y) { return static_cast<int>(static_cast<unsigned char>(pixels[y * 612u + x])); };
  EXPECT_EQ(at(20, 20), 255) << "paper outside the image";
  EXPECT_EQ(at(270, 360), 255) << "the image's white quarter";
  EXPECT_NEAR(at(340, 360), 127, 3) << "the black top-right quarter, lightened";
  EXPECT_NEAR(at(270, 430), 127, 3) << "the black bottom-left quarter, lightened";
  EXPECT_NEAR(at(340, 430), 127, 3);
  EXPECT_EQ(at(250, 430), 255) << "left of the image";
  EXPECT_EQ(at(340, 450), 255) << "below the image";
}

// xWmDraw takes the output over: one it refuses before any drawing (no such watermark, a section
// of a newer version, no context) is closed, not left open for the process's life.
TEST_F(BitmapWatermark, AnOutputThatNeverReachesADrawingIsClosed) {
  WriteBmp(24, 8, 8, "diag");
  Store(100);
  UTF8Ini().WritePrivateProfileStringW(u"2", u"Version", u"9", kFile);
  DEVMODEW devmode{};
  devmode.dmPaperWidth = 2159;
  devmode.dmPaperLength = 2794;
  devmode.dmPrintQuality = devmode.dmYResolution = 72;
  HDC dc = tlm::platform::CreateResolutionDC(72, 72);
  struct Case {
    char const* what;
    HDC dc;
    int id;
  } const cases[] = {{"id 0", dc, 0}, {"a newer version", dc, 2}, {"no context", nullptr, 1}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE out = CreateFileW(kOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_EQ(xWmDraw(nullptr, c.dc, c.id, 0, nullptr, &devmode, 100, kFile, out, 0x80, nullptr, FALSE), 0);
    EXPECT_FALSE(CloseHandle(out)) << "the output was still open";
  }
  DeleteDC(dc);
}

// The preview of a bitmap watermark: the picture placed on the page as it prints, scaled into the
// preview's rectangle, lightened by its density; flag 0x2 ANDs it with what is there.
TEST_F(BitmapWatermark, PreviewStretchesTheLightenedPictureIntoTheRectangle) {
  // 16 x 16 pixels at 100 pixels a metre: 160 mm square, centred on a Letter page. At 96 dpi
  // into a 216 x 279 rectangle (about a pixel a millimetre) it covers about (28, 60)-(188, 219);
  // its top-left quarter is white, the rest black.
  WriteBmp(24, 16, 16, "corner", 100);
  Store(60);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 216, -279, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(surface, nullptr);
  HGDIOBJ const old = SelectObject(dc, surface);
  auto* pixels = static_cast<unsigned char*>(bits);
  auto at = [&](int x, int y) { return static_cast<int>(pixels[(static_cast<std::size_t>(y) * 216 + x) * 4]); };
  RECT const target{0, 0, 216, 279};
  struct Case {
    char const* what;
    DWORD flags;
    int whiteQuarter, blackPart;  // expected values over a mid-gray surface
  } const cases[] = {
      {"copied", 0, 255, 102},           // black lightened by 40%: 255 x 0.4
      {"ANDed with the page", 0x2, 128, 0},  // 128 & 255 stays, 128 & 102 is 0
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(pixels, 128, 216u * 279u * 4u);
    EXPECT_EQ(xWmDrawPreview(dc, nullptr, &target, SIZE{2159, 2794}, nullptr, 1, c.flags, kFile), 1);
    EXPECT_EQ(at(10, 10), 128) << "outside the picture";
    EXPECT_EQ(at(200, 230), 128) << "outside the picture";
    EXPECT_EQ(at(60, 100), c.whiteQuarter) << "the picture's white top-left quarter";
    EXPECT_EQ(at(150, 100), c.blackPart) << "its black top-right quarter";
    EXPECT_EQ(at(60, 190), c.blackPart) << "its black bottom-left quarter";
  }
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
}

}  // namespace
