// Text watermarks drawn into PostScript, HP-GL/2 and PCL XL: the geometry and colour rules of the
// objects, output rendered by Ghostscript and hp2xx with ink where the glyphs are, the masks,
// fax output, line breaks, PE numbers, density patterns, PCL XL paths read back, empty texts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CTxtWaterMark.h"
#include "PclXlReader.h"
#include "TempRoot.h"
#include "UTF8Ini.h"
#include "WatermarkDraw.h"
#include "WatermarkTimeStamp.h"
#include "tlmwin/unicode.h"
#include "tlmwin/windows.h"

namespace {

using tlm::testing::RunTool;

constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
constexpr char16_t kOut[] = u"C:\\wm\\out.bin";
constexpr int kDpi = 100;
constexpr DWORD kPortrait = 0x800;
// A raw job: the watermark's matrix is concatenated to the page's, so device pixels are units.
constexpr DWORD kRaw = 0x100;

struct OutputFixture : ::testing::Test {
  OutputFixture() { std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm")); }

  // Stores a text watermark in section 1 and answers its id.
  int Store(std::u16string const& text, int density, int escapement, int red = 0, int green = 0, int blue = 0) {
    UTF8Ini ini;
    auto put = [&](LPCWSTR key, std::u16string const& value) {
      ini.WritePrivateProfileStringW(u"1", key, value.c_str(), kFile);
    };
    ini.WritePrivateProfileStringW(u"General", u"NextID", u"2", kFile);
    put(u"Text", text);
    put(u"Version", u"4");
    put(u"Density", std::u16string(u"") + Number(density));
    put(u"FontHeight", u"72");
    put(u"FontEscapement", Number(escapement));
    put(u"FontFaceName", u"Arial");
    put(u"Red", Number(red));
    put(u"Green", Number(green));
    put(u"Blue", Number(blue));
    return 1;
  }
  static std::u16string Number(int n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  }

  // What xWmDraw writes for a Letter portrait page at kDpi.
  std::string Draw(DWORD flags, DWORD languageFlags = 0, short colour = 1) {
    DEVMODEW devmode{};
    devmode.dmPaperWidth = 2159;
    devmode.dmPaperLength = 2794;
    devmode.dmOrientation = 1;
    devmode.dmPrintQuality = kDpi;
    devmode.dmYResolution = kDpi;
    devmode.dmColor = colour;
    HANDLE out = CreateFileW(kOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    HDC dc = tlm::platform::CreateResolutionDC(kDpi, kDpi);
    lastResult = xWmDraw(nullptr, dc, 1, flags, nullptr, &devmode, 100, kFile, out, languageFlags, nullptr, FALSE);
    DeleteDC(dc);  // the watermark object closed the output
    std::ifstream in(tlm::platform::MapPath(kOut), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Ghostscript's rendering of the fragment wrapped in the base driver's prolog, as gray pixels.
  std::vector<unsigned char> Render(std::string const& fragment, int* width, int* height) {
    std::ifstream prologIn(std::string(TLM_SOURCE_DIR) + "/host/basedriver/WatermarkProlog.ps");
    std::string job(std::istreambuf_iterator<char>(prologIn), {});
    job += fragment + "showpage\n";
    *width = 2 * (2159 * kDpi / 508);
    *height = 2 * (2794 * kDpi / 508);
    auto pgm = RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r" + std::to_string(kDpi),
                        "-g" + std::to_string(*width) + "x" + std::to_string(*height), "-sOutputFile=-", "-"},
                       {}, job);
    if (!pgm) return {};
    // "P5\n", comment lines, "<w> <h>\n255\n", then the pixels.
    std::size_t at = 0;
    for (int lines = 0; lines < 3 && at < pgm->size();) {
      std::size_t const end = pgm->find('\n', at);
      if (end == std::string::npos) return {};
      if ((*pgm)[at] != '#') ++lines;
      at = end + 1;
    }
    return std::vector<unsigned char>(pgm->begin() + static_cast<long>(at), pgm->end());
  }

  tlm::testing::TempRoot root;
  int lastResult = -1;
};

// The geometry and colour rules: the page centre of a landscape DEVMODE, density mixing, the
// font height at a scale, a newer section drawing nothing.
TEST_F(OutputFixture, GeometryAndColourRules) {
  POINT const centre = CTxtWaterMark::PageCentre(2794, 2159, 600);  // landscape: width and length swapped
  EXPECT_EQ(centre.x, 2794 * 600 / 508);
  EXPECT_EQ(centre.y, 2159 * 600 / 508);
  struct {
    BYTE r, g, b;
    int density;
    COLORREF mixed;
  } const colours[] = {{0, 0, 255, 25, RGB(191, 191, 255)}, {0, 0, 255, 100, RGB(0, 0, 255)},
                       {10, 20, 30, 0, RGB(255, 255, 255)}, {0, 0, 0, 50, RGB(127, 127, 127)}};
  for (auto const& c : colours) EXPECT_EQ(CTxtWaterMark::MixedColour(c.r, c.g, c.b, c.density), c.mixed);
  EXPECT_EQ(CTxtWaterMark::GrayLevel(RGB(191, 191, 255)), (5 * 191 + 9 * 191 + 2 * 255) / 16);

  // A 50 percent scale doubles the font: the outline of the same text spans twice the width.
  Store(u"II", 100, 0);
  auto span = [&](int scale) {
    DEVMODEW devmode{};
    devmode.dmPaperWidth = 2159;
    devmode.dmPaperLength = 2794;
    devmode.dmPrintQuality = devmode.dmYResolution = kDpi;
    devmode.dmColor = 1;
    HDC dc = tlm::platform::CreateResolutionDC(kDpi, kDpi);
    HANDLE out = CreateFileW(kOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    xWmDraw(nullptr, dc, 1, 0x4 | kPortrait, nullptr, &devmode, scale, kFile, out, 0, nullptr, FALSE);
    DeleteDC(dc);
    std::ifstream in(tlm::platform::MapPath(kOut), std::ios::binary);
    std::string ps(std::istreambuf_iterator<char>(in), {});
    std::regex const move(" (-?\\d+) (-?\\d+) xM");
    int lo = 1 << 20, hi = -(1 << 20);
    for (std::sregex_iterator it(ps.begin(), ps.end(), move), e; it != e; ++it) {
      int const x = std::stoi((*it)[1]);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    return hi - lo;
  };
  int const full = span(100), half = span(50);
  ASSERT_GT(full, 0);
  EXPECT_NEAR(half, 2 * full, 3);

  UTF8Ini().WritePrivateProfileStringW(u"1", u"Version", u"5", kFile);
  EXPECT_EQ(Draw(0x4 | kPortrait), "");
  EXPECT_EQ(lastResult, 0);
  HDC dc = tlm::platform::CreateResolutionDC(96, 96);
  RECT const target{0, 0, 200, 260};
  EXPECT_EQ(xWmDrawPreview(dc, nullptr, &target, SIZE{2159, 2794}, nullptr, 1, 0, kFile), 0);
  DeleteDC(dc);
}

// The time-stamp formats by structure: which of weekday, date, time and zone appear, in order.
TEST_F(OutputFixture, TimeStampFormatsByStructure) {
  setenv("TZ", "UTC", 1);
  tzset();
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  CXString const date = FormatWatermarkTimeStamp(&ft, 1), time = FormatWatermarkTimeStamp(&ft, 2);
  ASSERT_FALSE(date.IsEmpty());
  ASSERT_FALSE(time.IsEmpty());
  CXString const week = FormatWatermarkTimeStamp(&ft, 4);  // W D
  ASSERT_GT(week.GetLength(), date.GetLength() + 1);
  CXString const weekday = week.Left(week.GetLength() - date.GetLength() - 1);
  CXString const zone = FormatWatermarkTimeStamp(&ft, 6).Mid(time.GetLength() + 1);  // T zone
  EXPECT_FALSE(zone.IsEmpty());
  CXString const sp(u" ");
  CXString const expected[] = {date + sp + time,        date, time, weekday + sp + date + sp + time,
                               weekday + sp + date,     date + sp + time + sp + zone, time + sp + zone,
                               weekday + sp + date + sp + time + sp + zone, date + sp + time};
  for (int format = 0; format <= 8; ++format) EXPECT_EQ(FormatWatermarkTimeStamp(&ft, format), expected[format]) << format;
  unsetenv("TZ");
  tzset();
}

// A 45 degree text at density 25 rendered by Ghostscript: gray ink (191) only near the
// rising diagonal through the page centre, spread along it.
TEST_F(OutputFixture, PostScriptRendersOnTheDiagonal) {
  Store(u"WATERMARK", 25, 450);
  std::string const ps = Draw(0x4 | kRaw | kPortrait);
  ASSERT_EQ(lastResult, 1);
  int w = 0, h = 0;
  auto pixels = Render(ps, &w, &h);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h)) << "gs failed on:\n" << ps.substr(0, 2000);
  int const cx = w / 2, cy = h / 2;
  int inked = 0, far = 0, lowest = 1 << 20, highest = -(1 << 20);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char const p = pixels[static_cast<std::size_t>(y * w + x)];
      if (p == 255) continue;
      EXPECT_NEAR(p, 191, 2);
      ++inked;
      // Distance from the line x - cx = -(y - cy), in pixels.
      double const off = std::abs((x - cx) + (y - cy)) / std::sqrt(2.0);
      if (off > 72) ++far;
      lowest = std::min(lowest, x - cx);
      highest = std::max(highest, x - cx);
    }
  EXPECT_GT(inked, 2000);
  EXPECT_EQ(far, 0);
  EXPECT_LT(lowest, -200);
  EXPECT_GT(highest, 200);
}

// Blended output uses the half-tone masks, the Pendra family its own; a fax watermark now renders.
TEST_F(OutputFixture, MasksAndFaxRender) {
  Store(u"FAX", 100, 0);
  struct {
    DWORD flags;
    char const* mask;
  } const cases[] = {{0x4 | kRaw | kPortrait, "{< FF FF FF FF FF FF FF FF >}"},
                     {0x4 | 0x2 | kRaw | kPortrait, "{< AA 55 AA 55 AA 55 AA 55 >}"},
                     {0x4 | 0x2 | 0x8000 | kRaw | kPortrait, "{< B6 6D DA B5 6B D6 AD 5B >}"},
                     {0x4 | 0x4000 | kPortrait, "{< FF FF FF FF FF FF FF FF >}"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.flags);
    std::string const ps = Draw(c.flags);
    EXPECT_NE(ps.find(c.mask), std::string::npos);
    int w = 0, h = 0;
    auto pixels = Render(ps, &w, &h);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h)) << ps.substr(0, 1500);
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](unsigned char p) { return p < 128; }), 100);
  }
  // The fax colour names the pattern only after its definition.
  std::string const fax = Draw(0x4 | 0x4000 | kPortrait);
  EXPECT_LT(fax.find("/mypattern exch d"), fax.find("mypattern setcolor"));
}

// Glyph lines break after every tenth operator; an empty text writes nothing.
TEST_F(OutputFixture, PostScriptLinesAndEmptyText) {
  Store(u"W", 100, 0);
  std::string const ps = Draw(0x4 | kPortrait);
  std::size_t const start = ps.find("xN ");
  ASSERT_NE(start, std::string::npos);
  std::string line;
  int longLines = 0;
  for (std::size_t i = start; i < ps.size(); ++i) {
    if (ps[i] != '\n') {
      line += ps[i];
      continue;
    }
    int ops = 0;
    for (std::size_t at = 0; (at = line.find(" x", at)) != std::string::npos; ++at)
      if (line.compare(at, 3, " xM") == 0 || line.compare(at, 3, " xL") == 0) ++ops;
    for (std::size_t at = 0; (at = line.find("-xc", at)) != std::string::npos; ++at) ++ops;
    EXPECT_LE(ops, 10) << line;
    longLines += ops == 10 && line.find("xC") == std::string::npos;
    line.clear();
    if (ps.compare(i + 1, 2, "xF") == 0) break;
  }
  EXPECT_GT(longLines, 0);  // "W" has more than ten lines: at least one line was broken
  Store(u"", 100, 0);
  EXPECT_EQ(Draw(0x4 | kPortrait), "");
}

// PE numbers of HP-GL/2 as a table.
TEST(Hpgl2, PeNumbers) {
  tlm::testing::TempRoot root;
  std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm"));
  struct {
    int value;
    std::string bytes;
  } const cases[] = {{0, "\xBF"}, {1, "\xC1"}, {-1, "\xC2"}, {32, "\x3F\xC0"}, {-32, std::string("\x40\xC0")},
                     {1000, std::string("\x4F\xDE") /* 2000 = 16 + 31 × 64 */}};
  for (auto const& c : cases) {
    HANDLE out = CreateFileW(kOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    {
      CTxtWaterMark mark;
      mark.DrawToStream(nullptr, 0, 1, 1, 0, 0, 0, 100, out, 0);  // sets the output; no DC draws nothing
      mark.WritePeNumber(c.value);
    }
    std::ifstream in(tlm::platform::MapPath(kOut), std::ios::binary);
    std::string const bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes, c.bytes) << c.value;
  }
}

// A density outside 0 to 100 in the user's file draws as the nearest end of the range, in every
// language and colour mode (the HP-GL/2 pattern level of the largest one would overflow).
TEST_F(OutputFixture, DensityOutsideItsRangeDrawsAsItsNearestEnd) {
  struct Language {
    char const* what;
    DWORD flags, languageFlags;
  } const languages[] = {{"PostScript", kPortrait | 0x4, 0}, {"PCL XL", kPortrait, 0x40}, {"HP-GL/2", kPortrait, 0x80}};
  struct Case {
    int stored, drawnAs;
  } const cases[] = {{-1, 0}, {-2147483647 - 1, 0}, {101, 100}, {1000, 100}, {2147483647, 100}};
  for (auto const& language : languages)
    for (short colour : {short(1), short(2)})
      for (auto const& c : cases) {
        SCOPED_TRACE(std::string(language.what) + (colour == 2 ? " colour, " : " monochrome, ") +
                     std::to_string(c.stored));
        Store(u"HP", c.drawnAs, 450, 200, 40, 10);
        std::string const expected = Draw(language.flags, language.languageFlags, colour);
        ASSERT_FALSE(expected.empty());
        Store(u"HP", c.stored, 450, 200, 40, 10);
        EXPECT_EQ(Draw(language.flags, language.languageFlags, colour), expected);
      }
}

// The monochrome density pattern at 0 and 100, the output drawn by hp2xx with ink where the
// glyphs are, and an empty text writing nothing at all.
TEST_F(OutputFixture, Hpgl2PatternsRenderingAndEmptyText) {
  auto pattern = [](std::string const& out) {
    std::size_t const at = out.find("RF1,16,16,");
    return at == std::string::npos ? std::string() : out.substr(at + 10, 511);
  };
  std::string allOnes, allZeros;
  for (int i = 0; i < 256; ++i) {
    allOnes += i < 255 ? "1," : "1";
    allZeros += i < 255 ? "0," : "0";
  }
  Store(u"HP", 100, 0);
  std::string const full = Draw(kPortrait);
  EXPECT_EQ(pattern(full), allOnes);
  Store(u"HP", 0, 0);
  EXPECT_EQ(pattern(Draw(kPortrait)), allZeros);
  EXPECT_EQ(full.substr(0, 1), "\x1b");
  EXPECT_EQ(full.substr(full.size() - 4), "\x1b%0A");

  // hp2xx reads HP-GL/2 without the PCL framing: the part between "%1B" and the closing escape.
  std::string hpgl = full.substr(full.find("IN;"));
  hpgl = hpgl.substr(0, hpgl.rfind('\x1b'));
  // hp2xx takes the input window's corners in the order given and so mirrors the whole frame
  // away; the window of the whole page is its default anyway.
  hpgl.erase(hpgl.find("IR0,100,100,0;"), 14);
  std::filesystem::path const dir = root.Path() / "hp2xx";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "wm.hpgl", std::ios::binary) << hpgl;
  auto done = RunTool({"hp2xx", "-q", "-m", "pbm", "-f", (dir / "wm.pbm").string(), (dir / "wm.hpgl").string()});
  ASSERT_TRUE(done.has_value());
  std::ifstream in(dir / "wm.pbm", std::ios::binary);
  std::string const pbm(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(pbm.size(), 20u);
  std::size_t at = 0;
  for (int lines = 0; lines < 2 && at < pbm.size(); ++at)
    if (pbm[at] == '\n' && pbm[at - 1] != '#') ++lines;
  EXPECT_GT(std::count_if(pbm.begin() + static_cast<long>(at), pbm.end(), [](char c) { return c != 0; }), 50);

  Store(u"", 100, 0);
  EXPECT_EQ(Draw(kPortrait), "");
}

}  // namespace

namespace {

// The PCL XL stream as the tests' reader reads it (nullopt when it refuses the stream).
std::optional<std::vector<std::string>> PclXlLines(std::string const& bytes) {
  return tlm::testing::PclXlReader::Read(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// An attribute's whole number from a reader line, or -1.
int Attribute(std::string const& line, std::string const& name) {
  std::size_t const at = line.find(" " + name + "=");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + name.size() + 2));
}

// An empty text gives only the page state, in the colour space of the job and the raster
// operation of the layer.
TEST_F(OutputFixture, PclXlEmptyTextGivesOnlyTheState) {
  Store(u"", 25, 0, 0, 0, 255);
  struct {
    DWORD flags;
    short colour;
    std::vector<std::string> lines;
  } const cases[] = {
      {kPortrait, 1,
       {"SetClipToPage", "SetPageOrigin PageOrigin=(100,100)", "SetPageScale PageScale=(1,1)",
        "SetColorSpace ColorSpace=1", "SetPaintTxMode TxMode=0", "SetROP ROP3=240", "SetFillMode FillMode=1",
        "SetPenSource NullPen=0"}},
      {kPortrait | 0x2, DMCOLOR_COLOR,
       {"SetClipToPage", "SetPageOrigin PageOrigin=(50,50)", "SetPageScale PageScale=(1,1)",
        "SetColorSpace ColorSpace=2", "SetPaintTxMode TxMode=0", "SetROP ROP3=160", "SetFillMode FillMode=1",
        "SetPenSource NullPen=0"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.flags);
    auto const lines = PclXlLines(Draw(c.flags, 0x40, c.colour));
    EXPECT_EQ(lastResult, 1);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, c.lines);
  }
}

// A text's path walks the same outline as the PostScript writer: a cursor move at every figure's
// start (at the same point, moved by the page centre), as many line and curve points, every
// figure closed, one paint in the mixed colour (black at density 25, as no printer allows
// colour); the stream reads back whole.
TEST_F(OutputFixture, PclXlPathFollowsTheOutline) {
  Store(u"SAVO", 25, 300);
  std::string const ps = Draw(0x4 | kPortrait, 0, DMCOLOR_COLOR);
  ASSERT_EQ(lastResult, 1);
  std::vector<std::pair<int, int>> moves;
  std::regex const move(" (-?\\d+) (-?\\d+) xM");
  for (std::sregex_iterator it(ps.begin(), ps.end(), move), e; it != e; ++it)
    moves.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  auto occurrences = [&](std::string const& what) {
    int n = 0;
    for (std::size_t at = ps.find("xN "); (at = ps.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  int const psLines = occurrences(" xL"), psCurves = occurrences("-xc"), psCloses = occurrences(" xC");
  ASSERT_GT(psCurves, 0);  // the round letters bring curves

  auto const lines = PclXlLines(Draw(kPortrait, 0x40, DMCOLOR_COLOR));
  ASSERT_TRUE(lines) << "the reader refused the stream";
  POINT const centre = CTxtWaterMark::PageCentre(2159, 2794, kDpi);
  std::vector<std::pair<int, int>> cursors;
  int linePoints = 0, curvePoints = 0, closes = 0, paints = 0, newPaths = 0;
  std::regex const point("Point=\\((-?\\d+),(-?\\d+)\\)");
  for (std::string const& line : *lines) {
    std::smatch m;
    if (line.rfind("SetCursor ", 0) == 0 && std::regex_search(line, m, point))
      cursors.emplace_back(std::stoi(m[1]) - centre.x, std::stoi(m[2]) - centre.y);
    else if (line.rfind("LinePath ", 0) == 0 || line.rfind("LineRelPath ", 0) == 0)
      linePoints += Attribute(line, "NumberOfPoints");
    else if (line.rfind("BezierPath ", 0) == 0 || line.rfind("BezierRelPath ", 0) == 0)
      curvePoints += Attribute(line, "NumberOfPoints");
    closes += line == "CloseSubPath";
    paints += line == "PaintPath";
    newPaths += line == "NewPath";
  }
  EXPECT_EQ(cursors, moves);
  EXPECT_EQ(linePoints, psLines);
  EXPECT_EQ(curvePoints, 3 * psCurves);
  EXPECT_EQ(closes, psCloses);
  EXPECT_EQ(newPaths, 1);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(lines->back(), "PaintPath");
  EXPECT_NE(std::find(lines->begin(), lines->end(), "SetBrushSource RGBColor=[3:191,191,191]"), lines->end());

  // Monochrome: the gray level of the mixed colour.
  auto const gray = PclXlLines(Draw(kPortrait, 0x40, 1));
  ASSERT_TRUE(gray);
  std::string const brush = "SetBrushSource GrayLevel=" + std::to_string(191);
  EXPECT_NE(std::find(gray->begin(), gray->end(), brush), gray->end());
}

}  // namespace

namespace {

// "DateTimeAutoUpdate" 1 draws the time stamp in place of the text: one filled glyph for every
// character of the date that is not a blank.
TEST_F(OutputFixture, TimeStampDrawnInPlaceOfTheText) {
  Store(u"X", 100, 0);
  UTF8Ini ini;
  ini.WritePrivateProfileStringW(u"1", u"DateTimeAutoUpdate", u"1", kFile);
  ini.WritePrivateProfileStringW(u"1", u"TimeStampFormat", u"1", kFile);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  CXString const date = FormatWatermarkTimeStamp(&now, 1);
  int glyphs = 0;
  for (int i = 0; i < date.GetLength(); ++i) glyphs += date.GetAt(i) != u' ';
  ASSERT_GT(glyphs, 1);
  std::string const ps = Draw(0x4 | kPortrait);
  ASSERT_EQ(lastResult, 1);
  int painted = 0;
  for (std::size_t at = 0; (at = ps.find("\nxF\n", at)) != std::string::npos; at += 3) ++painted;
  EXPECT_EQ(painted, glyphs) << tlm::platform::Utf16ToUtf8(std::u16string_view(date, static_cast<std::size_t>(date.GetLength())));
}

}  // namespace
