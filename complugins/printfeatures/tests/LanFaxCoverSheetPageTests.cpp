// The cover-sheet page: its PostScript rendered by Ghostscript to a PNG whose ink lies in the
// text boxes the layout drew (and every box has ink), the path forms of the outlines, blocks the
// settings hide, and a right-to-left sender name laid out right-to-left on the GDI page.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CExtEscape.h"
#include "LanFaxCoverSheetPage.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/windows.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 100;
constexpr int kWidth = 850, kLength = 1100;  // Letter at 100 dots per inch

TEST(CoverSheetPath, PointsBecomeMovesLinesCurvesAndClosedFigures) {
  struct Case {
    char const* name;
    std::vector<POINT> points;
    std::vector<BYTE> types;
    std::string expected;
  };
  Case const cases[] = {
      {"an empty path", {}, {}, "xN xF\n"},
      {"a closed triangle",
       {{1, 2}, {3, 4}, {5, 6}},
       {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE},
       "xN 1 2 xM 3 4 xL 5 6 xL xC\n xF\n"},
      {"a curve that closes its figure",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
       {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE},
       "xN 0 0 xM 1 1 2 2 3 3 -xc xC\n xF\n"},
      {"an open figure is closed at the next move and at the end",
       {{0, 0}, {9, 0}, {5, 5}, {6, 6}},
       {PT_MOVETO, PT_LINETO, PT_MOVETO, PT_LINETO},
       "xN 0 0 xM 9 0 xL xC\n 5 5 xM 6 6 xL xC\n xF\n"},
      {"a move that closes at once", {{7, -8}}, {PT_MOVETO | PT_CLOSEFIGURE}, "xN 7 -8 xM xC\n xF\n"},
      {"a long run is broken into lines",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}},
       {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO,
        PT_LINETO | PT_CLOSEFIGURE},
       "xN 0 0 xM 1 0 xL 2 0 xL 3 0 xL 4 0 xL 5 0 xL 6 0 xL 7 0 xL\n 8 0 xL xC\n xF\n"},
      {"a curve cut short at the end goes to its points as lines",
       {{0, 0}, {1, 1}, {2, 2}},
       {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO},
       "xN 0 0 xM 1 1 xL 2 2 xL xC\n xF\n"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LanFaxCoverSheetPage::PathAsPostScript(c.points.data(), c.types.data(), static_cast<int>(c.points.size())),
              c.expected);
  }
}

LanFaxCoverSheetTexts SampleTexts() {
  LanFaxCoverSheetTexts texts;
  texts.senderHeading = u"From";
  texts.senderLines = {u"Ada Sender", u"Talmo Works", u"+1 555 0100", u"Fax: +1 555 0199", u"E-mail: ada@example.org"};
  texts.recipientHeading = u"Recipients";
  texts.recipientLines = {u"Bob Receiver", u"Carol Other"};
  texts.notesHeading = u"Notes";
  texts.notes = u"Please find the signed contract attached; call me when the pages have arrived, so that "
                u"the courier can be sent away and the originals filed.";
  return texts;
}

// A grey image read from PNG bytes with libpng's simplified interface.
struct GreyImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool Read(std::string const& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    image.format = PNG_FORMAT_GRAY;
    pixels.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  }
  bool Ink(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] < 128; }
};

// A printer of the test's own root, a device context for it at 100 dots per inch printing one
// page, and the bytes that page sent into the job.
class CoverSheetPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_ = std::make_unique<tlm::testing::TestPrinter>(u"Fax Desk", u"Fax Driver");
    devmode_.dmSize = sizeof(DEVMODEW);
    devmode_.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;
    devmode_.dmOrientation = DMORIENT_PORTRAIT;
    devmode_.dmPaperSize = DMPAPER_LETTER;
    devmode_.dmPrintQuality = devmode_.dmYResolution = kDpi;
    devmode_.dmColor = DMCOLOR_MONOCHROME;
    dc_ = CreateDCW(nullptr, u"Fax Desk", nullptr, &devmode_);
    ASSERT_NE(dc_, nullptr);
    ASSERT_EQ(GetDeviceCaps(dc_, LOGPIXELSX), kDpi);
  }
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
  }
  // The page's PostScript as the job received it.
  std::string PostScriptOf(LanFaxCoverSheetPage const& page) {
    DOCINFOW info{sizeof(DOCINFOW), u"LanFax Cover Sheet", nullptr, u"raw", 0};
    int const job = StartDocW(dc_, &info);
    EXPECT_GT(job, 0);
    EXPECT_EQ(StartPage(dc_), 1);
    {
      CExtEscape escape(dc_);
      page.WritePostScript(escape, dc_, &devmode_, nullptr, 7172);
    }
    EXPECT_EQ(EndPage(dc_), 1);
    EXPECT_EQ(EndDoc(dc_), 1);
    char name[16];
    std::snprintf(name, sizeof name, "%05d.SPL", job);
    std::ifstream spool(root_.Path() / "spool" / "PRINTERS" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(spool), {});
  }
  // The page rendered by Ghostscript behind a minimal prolog, as a PNG read back. The prolog's
  // page setup is the PostScript driver's: device units of the resolution, y downwards from the
  // page's top, which the cover sheet's matrix keeps when no driver procedure set is there.
  GreyImage Render(std::string const& postScript) {
    std::string const job = "%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n0 792 translate 72 " + std::to_string(kDpi) +
                            " div dup neg scale\n" + postScript + "showpage\n";
    auto png = tlm::testing::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray",
                                      "-r" + std::to_string(kDpi), "-g" + std::to_string(kWidth) + "x" + std::to_string(kLength),
                                      "-sOutputFile=-", "-"},
                                     {}, job);
    GreyImage image;
    EXPECT_TRUE(png && image.Read(*png)) << "Ghostscript failed on:\n" << postScript.substr(0, 3000);
    return image;
  }
  // The boxes the layout draws its texts into, in order.
  std::vector<std::pair<std::u16string, RECT>> Boxes(LanFaxCoverSheetPage const& page) {
    std::vector<std::pair<std::u16string, RECT>> boxes;
    page.Lay(dc_, [&](LPCWSTR text, int length, RECT* rect, UINT format) {
      int const height = DrawTextW(dc_, text, length, rect, format | DT_CALCRECT);
      if (!(format & DT_CALCRECT)) boxes.emplace_back(std::u16string(text, length), *rect);
      return height;
    });
    return boxes;
  }

  tlm::testing::TempRoot root_;
  std::unique_ptr<tlm::testing::TestPrinter> printer_;
  DEVMODEW devmode_{};
  HDC dc_ = nullptr;
};

TEST_F(CoverSheetPageTest, GhostscriptShowsEachTextInsideItsBoxAndNothingElse) {
  LanFaxCoverSheetPage const page(SampleTexts(), kDpi, kWidth, kLength);
  std::string const postScript = PostScriptOf(page);
  ASSERT_EQ(postScript.rfind("%%Begin LanFax Coversheet\rgsave\r", 0), 0u);
  ASSERT_NE(postScript.find("/LFMatrix [72 100 xV 0 0 -72 100 xV 0 792] d\r/Pscript_WinNT_Min where"), std::string::npos);
  ASSERT_NE(postScript.find("[/Pattern /DeviceGray] setcolorspace\r0 mypattern setcolor\r"), std::string::npos);
  std::string const end = "xF\ngrestore\r%%End LanFax Coversheet\r\r%%EnDTlMLaNfAx\r";
  ASSERT_GT(postScript.size(), end.size());
  ASSERT_EQ(postScript.substr(postScript.size() - end.size()), end);

  auto const boxes = Boxes(page);
  ASSERT_EQ(boxes.size(), 1u + 5 + 1 + 2 + 2);
  EXPECT_EQ(boxes[0].first, u"From");
  EXPECT_EQ(boxes[6].first, u"Recipients");
  EXPECT_EQ(boxes[9].first, u"Notes");
  // The note is broken into lines inside the page's margins.
  EXPECT_GE(boxes[10].second.bottom - boxes[10].second.top, 2 * (boxes[9].second.bottom - boxes[9].second.top));
  EXPECT_LE(boxes[10].second.right, kWidth - page.Margin());

  GreyImage const image = Render(postScript);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kLength);
  constexpr int kSlack = 2;  // anti-aliasing and rounding at a glyph's edge
  std::vector<int> inkPerBox(boxes.size(), 0);
  int stray = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!image.Ink(x, y)) continue;
      bool inside = false;
      for (std::size_t b = 0; b < boxes.size(); ++b) {
        RECT const& r = boxes[b].second;
        if (x >= r.left - kSlack && x < r.right + kSlack && y >= r.top - kSlack && y < r.bottom + kSlack) {
          ++inkPerBox[b];
          inside = true;
        }
      }
      if (!inside) ++stray;
    }
  }
  EXPECT_EQ(stray, 0) << "ink outside every text box";
  for (std::size_t b = 0; b < boxes.size(); ++b) EXPECT_GT(inkPerBox[b], 20) << "no ink for the text of box " << b;
  // The recipient block stands in the right half, the sender block in the left.
  EXPECT_GE(boxes[6].second.left, kWidth / 2);
  EXPECT_LT(boxes[1].second.right, kWidth / 2);
}

TEST_F(CoverSheetPageTest, HiddenBlocksAndAnEmptyNoteLeaveTheirPlaceEmpty) {
  LanFaxCoverSheetTexts texts = SampleTexts();
  texts.showSender = false;
  texts.notes = CXString();
  LanFaxCoverSheetPage const page(texts, kDpi, kWidth, kLength);
  auto const boxes = Boxes(page);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].first, u"Recipients");
  GreyImage const image = Render(PostScriptOf(page));
  ASSERT_EQ(image.width, kWidth);
  int leftInk = 0, rightInk = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.Ink(x, y)) ++(x < kWidth / 2 ? leftInk : rightInk);
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 100);

  texts.showRecipients = false;
  EXPECT_TRUE(Boxes(LanFaxCoverSheetPage(texts, kDpi, kWidth, kLength)).empty());
}

TEST_F(CoverSheetPageTest, ARightToLeftSenderNameIsLaidOutRightToLeft) {
  LanFaxCoverSheetTexts texts = SampleTexts();
  texts.senderLines = {u"\u05D3\u05E0\u05D4 \u05DB\u05D4\u05DF", u"Fax: +972 3 555 0101"};
  LanFaxCoverSheetPage const page(texts, kDpi, kWidth, kLength);
  tlm::platform::TakeDrawing();
  page.DrawGdi(dc_);
  std::vector<std::u16string> drawn;
  for (auto const& op : tlm::platform::TakeDrawing())
    if (op.dc == dc_ && op.kind == tlm::platform::DrawOp::Text) drawn.push_back(op.text);
  ASSERT_GE(drawn.size(), 3u);
  EXPECT_EQ(drawn[0], u"From");
  // The name's letters in visual order: its last letter is drawn first, at the left.
  EXPECT_EQ(drawn[1], u"\u05DF\u05D4\u05DB \u05D4\u05E0\u05D3");
  // A number keeps the order it was typed in.
  EXPECT_EQ(drawn[2], u"Fax: +972 3 555 0101");
}

}  // namespace
