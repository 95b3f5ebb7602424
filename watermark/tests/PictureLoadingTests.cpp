// Watermark pictures through the platform's picture loading: BMPs of every depth, a JPEG from
// cjpeg, PNGs and a GIF from an independent writer, read back pixel by pixel as packed DIBs;
// truncated, oversized and palette-breaking files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CBmpWaterMark.h"
#include "PackedDib.h"
#include "TempRoot.h"
#include "tlmwin/windows.h"

namespace {

using tlm::testing::RunTool;

constexpr char16_t kPicture[] = u"C:\\pictures\\the picture";
constexpr int kSide = 16;

struct PictureLoading : ::testing::Test {
  PictureLoading() { std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\pictures")); }
  std::filesystem::path Path() const { return tlm::platform::MapPath(kPicture); }
  // The writer's picture of `kind`; a JPEG is cjpeg's of the writer's PPM.
  void Write(std::string const& kind) {
    std::string const writer = std::string(TLM_SOURCE_DIR) + "/watermark/tests/picture_writer.py";
    if (kind == "jpeg") {
      std::filesystem::path const ppm = Path().string() + ".ppm";
      ASSERT_TRUE(RunTool({"python3", writer, "ppm", ppm.string()}));
      ASSERT_TRUE(RunTool({"cjpeg", "-quality", "95", "-sample", "1x1", "-outfile", Path().string(), ppm.string()}));
    } else {
      ASSERT_TRUE(RunTool({"python3", writer, kind, Path().string()}));
    }
  }
  std::string Bytes() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void SetBytes(std::string const& bytes) const { std::ofstream(Path(), std::ios::binary | std::ios::trunc) << bytes; }

  tlm::testing::TempRoot root;
};

// The DIB's pixel (x, y from the top) as red, green, blue.
std::vector<int> Pixel(PackedDib const& dib, int x, int y) {
  std::vector<unsigned char> rgb(dib.RowBytes(true));
  dib.ConvertRow(y, nullptr, true, false, rgb.data());
  auto const at = static_cast<std::size_t>(x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

TEST_F(PictureLoading, EveryFormatLoadsIntoAPackedDib) {
  std::vector<int> const red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};
  struct Case {
    char const* kind;
    int tolerance;  // per channel: JPEG is lossy
    long pelsPerMeter;
    std::vector<int> topLeft, topRight, bottomLeft, bottomRight;
  } const cases[] = {
      {"bmp1", 0, 11811, black, white, black, white},
      {"bmp4", 0, 11811, red, green, blue, white},
      {"bmp8", 0, 11811, red, green, blue, white},
      {"bmp16", 0, 11811, red, green, blue, white},
      {"bmp24", 0, 11811, red, green, blue, white},
      {"bmp32", 0, 11811, red, green, blue, white},
      {"jpeg", 24, 0, red, green, blue, white},
      {"png", 0, 11811, red, green, blue, white},
      {"pngalpha", 0, 11811, red, green, white, white},  // the transparent quadrant is paper
      {"gif", 0, 0, red, green, blue, white},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.kind);
    Write(c.kind);
    HGLOBAL handle = LoadImageAsDib(kPicture);
    ASSERT_NE(handle, nullptr);
    auto const* block = static_cast<unsigned char const*>(GlobalLock(handle));
    PackedDib const dib(block, GlobalSize(handle));
    ASSERT_TRUE(dib.Valid());
    EXPECT_EQ(dib.Width(), kSide);
    EXPECT_EQ(dib.Height(), kSide);
    EXPECT_EQ(dib.Header().biXPelsPerMeter, c.pelsPerMeter);
    EXPECT_EQ(dib.Header().biYPelsPerMeter, c.pelsPerMeter);
    struct Probe {
      int x, y;
      std::vector<int> const& expected;
    } const probes[] = {{2, 2, c.topLeft}, {13, 2, c.topRight}, {2, 13, c.bottomLeft}, {13, 13, c.bottomRight},
                        {7, 7, c.topLeft}, {8, 8, c.bottomRight}};
    for (auto const& p : probes) {
      auto const got = Pixel(dib, p.x, p.y);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[static_cast<std::size_t>(i)], p.expected[static_cast<std::size_t>(i)], c.tolerance)
            << "pixel " << p.x << "," << p.y << " channel " << i;
    }
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
}

// Every format cut short is refused, as are pictures past the size bound and pixels the palette
// does not hold; so are a missing file, a folder and bytes of no known format.
TEST_F(PictureLoading, TruncatedOversizedAndBrokenPicturesAreRefused) {
  for (char const* kind : {"bmp8", "bmp24", "jpeg", "png", "gif"}) {
    SCOPED_TRACE(kind);
    Write(kind);
    std::string const whole = Bytes();
    for (std::size_t keep : {whole.size() / 2, whole.size() - 3, std::size_t{20}}) {
      SetBytes(whole.substr(0, keep));
      EXPECT_EQ(LoadImageAsDib(kPicture), nullptr) << "cut to " << keep << " of " << whole.size();
    }
  }
  auto patch = [](std::string bytes, std::size_t at, std::string const& with) { return bytes.replace(at, with.size(), with); };
  auto le32 = [](unsigned v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto be32 = [](unsigned v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  Write("bmp8");
  std::string const bmp = Bytes();
  Write("png");
  std::string const png = Bytes();
  Write("gif");
  std::string const gif = Bytes();
  Write("pnghuge");
  std::string const huge = Bytes();
  struct Case {
    char const* what;
    std::string bytes;
  } const cases[] = {
      // A 4-colour table: index 3 (white) used in pixels while the table is said to hold 3.
      {"BMP pixels past the palette", patch(bmp, 14 + 32, le32(3))},
      {"BMP palette of 300 colours", patch(bmp, 14 + 32, le32(300))},
      {"BMP 40000 x 40000", patch(patch(bmp, 14 + 4, le32(40000)), 14 + 8, le32(40000))},
      {"PNG 30000 x 30000 (past the bound)", huge},
      {"PNG with a damaged header", patch(png, 16, be32(17))},
      {"GIF screen and image 65535 x 65535", patch(patch(gif, 6, "\xff\xff\xff\xff"), 13 + 128 * 3 + 5, "\xff\xff\xff\xff")},
      {"no known format", std::string(64, 'x')},
      {"empty", ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    SetBytes(c.bytes);
    EXPECT_EQ(LoadImageAsDib(kPicture), nullptr);
  }
  std::filesystem::remove(Path());
  EXPECT_EQ(LoadImageAsDib(kPicture), nullptr) << "a missing file";
  std::filesystem::create_directory(Path());
  EXPECT_EQ(LoadImageAsDib(kPicture), nullptr) << "a folder";
}

// The header check takes what the decoders take by the header alone: every format's whole
// picture; no file cut inside its header, past the size bound, of no known format, a BMP whose
// rows the file does not hold, nor something other than a plain file. A file cut inside its
// compressed pixels passes: only the decoding tells.
TEST_F(PictureLoading, HeadersTellWhatFitsWithoutDecoding) {
  for (char const* kind : {"bmp1", "bmp4", "bmp8", "bmp16", "bmp24", "bmp32", "jpeg", "png", "pngalpha", "gif"}) {
    SCOPED_TRACE(kind);
    Write(kind);
    EXPECT_TRUE(PictureFileFits(kPicture));
    std::string const whole = Bytes();
    for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{12}, std::size_t{20}}) {
      SetBytes(whole.substr(0, keep));
      EXPECT_FALSE(PictureFileFits(kPicture)) << "cut to " << keep;
    }
  }
  Write("bmp24");
  std::string const bmp = Bytes();
  SetBytes(bmp.substr(0, bmp.size() - 3));
  EXPECT_FALSE(PictureFileFits(kPicture)) << "BMP rows cut short";
  Write("png");
  std::string const png = Bytes();
  SetBytes(png.substr(0, png.size() - 20));
  EXPECT_TRUE(PictureFileFits(kPicture)) << "a PNG cut in its pixels";
  auto patch = [](std::string bytes, std::size_t at, std::string const& with) { return bytes.replace(at, with.size(), with); };
  auto le32 = [](unsigned v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto be32 = [](unsigned v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  Write("gif");
  std::string const gif = Bytes();
  Write("pnghuge");
  std::string const huge = Bytes();
  struct Case {
    char const* what;
    std::string bytes;
    bool fits;
  } const cases[] = {
      {"BMP 40000 x 40000", patch(patch(bmp, 14 + 4, le32(40000)), 14 + 8, le32(40000)), false},
      {"BMP compressed", patch(bmp, 14 + 16, le32(1)), false},
      {"BMP of 12 bits", patch(bmp, 14 + 14, "\x0c\x00"), false},
      {"PNG 30000 x 30000 (past the bound)", huge, false},
      {"PNG 17000 x 17000 (inside it)", patch(patch(png, 16, be32(17000)), 20, be32(17000)), true},
      {"PNG whose first chunk is no IHDR", patch(png, 12, "IDAT"), false},
      {"PNG 0 pixels wide", patch(png, 16, be32(0)), false},
      {"GIF screen 65535 x 65535", patch(gif, 6, "\xff\xff\xff\xff"), false},
      {"GIF without an image", gif.substr(0, 13 + 128 * 3) + ";", false},
      // Each sub-block is a read of its own: a walk of millions of them would take minutes.
      {"GIF with a comment of 70000 sub-blocks before its image",
       gif.substr(0, 13 + 128 * 3) + "\x21\xfe" + [] {
         std::string blocks;
         for (int i = 0; i < 70000; ++i) blocks += std::string("\x01x", 2);
         return blocks + std::string(1, '\0');
       }() + gif.substr(13 + 128 * 3), false},
      {"no known format", std::string(64, 'x'), false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    SetBytes(c.bytes);
    EXPECT_EQ(PictureFileFits(kPicture), c.fits);
  }
  std::filesystem::remove(Path());
  EXPECT_FALSE(PictureFileFits(kPicture)) << "a missing file";
  EXPECT_FALSE(PictureFileFits(nullptr));
  std::filesystem::create_directory(Path());
  EXPECT_FALSE(PictureFileFits(kPicture)) << "a folder";
}

}  // namespace
