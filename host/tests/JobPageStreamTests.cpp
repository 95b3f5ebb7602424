// tlmhost job print: the page stream the base driver writes into the job's spool file, read by
// outside renderers: Ghostscript draws a PostScript job's pages, hp2xx the HP-GL/2 watermark of a
// PCL job; the job's watermark lies on every page, where and as grey as its settings say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GreyPages.h"
#include "SamplePrinterTest.h"
#include "tlmwin/gdi.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 30;                          // a letter page of 255 x 330 pixels
constexpr int kPageWidth = 255, kPageHeight = 330;
constexpr int kDensity = 50;                      // the watermark's grey: 255 x (100 - 50) / 100
constexpr char kDefinition[] = "/DoWatermark_23456 30 dict begin";
constexpr char kEscape = '\x1b';

/// Where pixels lie: their number and their bounding box.
struct Ink {
  long pixels = 0;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  void Add(int x, int y) {
    ++pixels;
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
};

std::size_t Count(std::string const& text, std::string const& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class JobPageStream : public SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
    // The package has no HP-GL/2 model: a PCL XL model whose driver data says HP-GL/2.
    ASSERT_EQ(Tlmhost({"printer", "add", "HP", "--model", kPrinter}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "data", "set", "HP", "xPDL", "hpgl2", "--key", "PrinterDriverData"}).exitCode, 0);
    // The pages are measured in the watermark's grey: the jobs of these colour models print in
    // monochrome. Each model's colour mode follows its colour preset (through the output
    // correction), so it is chosen by the preset.
    for (char const* printer : {"PS", "HP"}) {
      TlmhostRun const set =
          Tlmhost({"devmode", "settings", printer, "color-adjustment-set=monochrome-grayscale", "--default"});
      ASSERT_EQ(set.exitCode, 0) << set.err;
      ASSERT_NE(set.out.find("tlmd-ms-color-mode\tAVTE_OPTION\tspecified\tmonochrome-grayscale"), std::string::npos)
          << set.out;
    }
    TlmhostRun const added =
        Tlmhost({"watermark", "add-text", "WWWW", "--density", std::to_string(kDensity), "--size", "48"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    ASSERT_EQ(added.out.rfind("added watermark ", 0), 0u) << added.out;
    m_watermark = added.out.substr(16, added.out.size() - 17);
  }
  /// Prints two pages on `printer` with the watermark chosen (or none) and answers the job's spool file.
  std::string PrintTwoPages(std::string const& printer, bool watermark) {
    TlmhostRun const chosen =
        Tlmhost({"devmode", "settings", printer, "tlmd-watermark=" + (watermark ? m_watermark : "0"), "--default"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    TlmhostRun const printed = Tlmhost({"job", "print", printer, "--pages", "2"});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    if (printed.exitCode != 0) return {};
    std::string const job = tlm::testing::PrintedJob(printed.out);
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job)));
    return ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
  }
  /// The pages Ghostscript draws of a PostScript job.
  static std::vector<GreyPage> Render(std::string const& job) {
    std::optional<std::string> const pgm =
        RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r" + std::to_string(kDpi),
                 "-sOutputFile=-", "-"},
                {}, job);
    return pgm ? ReadPages(*pgm) : std::vector<GreyPage>{};
  }
  /// The watermark's ink on each page of a PostScript job: the pixels that differ from the same
  /// job printed without it, each checked to be of the watermark's grey.
  std::vector<Ink> WatermarkInk() {
    std::vector<GreyPage> const marked = Render(PrintTwoPages("PS", true));
    std::vector<GreyPage> const plain = Render(PrintTwoPages("PS", false));
    EXPECT_EQ(marked.size(), 2u) << "Ghostscript draws both pages";
    EXPECT_EQ(plain.size(), 2u);
    std::vector<Ink> inks;
    for (std::size_t p = 0; p < std::min(marked.size(), plain.size()); ++p) {
      GreyPage const& a = marked[p];
      EXPECT_EQ(a.width, kPageWidth);
      EXPECT_EQ(a.height, kPageHeight);
      Ink ink;
      long otherGrey = 0;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          if (a.At(x, y) == plain[p].At(x, y)) continue;
          ink.Add(x, y);
          otherGrey += std::abs(a.At(x, y) - 255 * (100 - kDensity) / 100) > 2;
        }
      EXPECT_EQ(otherGrey, 0) << "page " << p + 1 << ": watermark pixels of another grey than its density's";
      inks.push_back(ink);
    }
    return inks;
  }
  std::string m_watermark;
};

// Both pages carry the watermark in the middle of the page, in its density's grey, and nothing
// else of the page changes; the job's stream defines the macro once and draws it on each page.
TEST_F(JobPageStream, PostScriptPagesCarryTheWatermarkInTheMiddleInItsGrey) {
  std::string const job = PrintTwoPages("PS", true);
  EXPECT_EQ(job.rfind("%!PS", 0), 0u);
  EXPECT_EQ(Count(job, kDefinition), 1u) << "the macro is defined once";
  EXPECT_EQ(Count(job, "%%Page: "), 2u);
  EXPECT_EQ(Count(job, "\nDoWatermark_23456\n"), 2u) << "and drawn on each page";

  std::vector<Ink> const inks = WatermarkInk();
  ASSERT_EQ(inks.size(), 2u);
  for (std::size_t p = 0; p < inks.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_GT(inks[p].pixels, 300) << "the watermark puts ink on the page";
    // "WWWW" at 48 points turned by 45 degrees: about two inches square, centred without offsets;
    // no pixel of it lies outside an inch and a half around the middle.
    EXPECT_NEAR(inks[p].CentreX(), kPageWidth / 2.0, 0.3 * kDpi);
    EXPECT_NEAR(inks[p].CentreY(), kPageHeight / 2.0, 0.3 * kDpi);
    EXPECT_GE(inks[p].left, kPageWidth / 2 - 1.5 * kDpi);
    EXPECT_LE(inks[p].right, kPageWidth / 2 + 1.5 * kDpi);
    EXPECT_GE(inks[p].top, kPageHeight / 2 - 1.5 * kDpi);
    EXPECT_LE(inks[p].bottom, kPageHeight / 2 + 1.5 * kDpi);
    EXPECT_GT(inks[p].right - inks[p].left, 1.5 * kDpi);
  }
  EXPECT_EQ(inks[0].pixels, inks[1].pixels) << "the same watermark on both pages";

  // Without a watermark the job's pages still carry their own content, and no macro.
  std::string const plain = PrintTwoPages("PS", false);
  EXPECT_EQ(Count(plain, kDefinition), 0u);
  std::vector<GreyPage> const pages = Render(plain);
  ASSERT_EQ(pages.size(), 2u);
  for (GreyPage const& page : pages) {
    Ink content;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.At(x, y) < 128) content.Add(x, y);
    EXPECT_GT(content.pixels, 10);
    EXPECT_LT(content.bottom, kDpi) << "the page's number lies in its top inch";
  }
}

// A background watermark for the first page alone: drawn before page 1's content, and page 2
// carries nothing of it.
TEST_F(JobPageStream, AFirstPageOnlyBackgroundWatermarkLiesUnderPageOneAlone) {
  ASSERT_EQ(Tlmhost({"devmode", "settings", "PS", "tlmd-watermark-firstpage=wm-first-page-only-on",
                     "tlmd-watermark-drawmode=background", "--default"})
                .exitCode,
            0);
  std::string const job = PrintTwoPages("PS", true);
  EXPECT_EQ(Count(job, kDefinition), 1u);
  EXPECT_EQ(Count(job, "\nDoWatermark_23456\n"), 1u);
  EXPECT_LT(job.find("\nDoWatermark_23456\n"), job.find("(Page 1) show")) << "under the page's content";
  std::vector<Ink> const inks = WatermarkInk();
  ASSERT_EQ(inks.size(), 2u);
  EXPECT_GT(inks[0].pixels, 300);
  EXPECT_EQ(inks[1].pixels, 0);
}

// An application that resets its device context between two pages, to settings with another
// watermark, gets that watermark made for the context: the job defines the macro again after the
// first page, and Ghostscript draws the first watermark on page 1 and the second, in its own
// grey, on page 2. A reset to the same settings sends the same macro, which the printer has.
TEST_F(JobPageStream, AResetBetweenPagesMakesTheResetsWatermark) {
  constexpr int kSecondDensity = 20;
  TlmhostRun const added =
      Tlmhost({"watermark", "add-text", "ZZZZ", "--density", std::to_string(kSecondDensity), "--size", "48"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  std::string const second = added.out.substr(16, added.out.size() - 17);
  std::u16string name = u"PS";
  // The application's two DEVMODEs: the printer's with the first watermark, then with the second.
  auto devmodeWith = [&](std::string const& watermark) {
    EXPECT_EQ(Tlmhost({"devmode", "settings", "PS", "tlmd-watermark=" + watermark, "--default"}).exitCode, 0);
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    LONG const size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> devmode(static_cast<std::size_t>(std::max<LONG>(size, sizeof(DEVMODEW))));
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(printer);
    return devmode;
  };
  std::vector<BYTE> const first = devmodeWith(m_watermark), reset = devmodeWith(second);

  auto print = [&](std::vector<BYTE> const& afterReset) {
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, reinterpret_cast<DEVMODEW const*>(first.data()));
    EXPECT_NE(dc, nullptr);
    std::u16string const document = u"Reset";
    DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    int const job = StartDocW(dc, &info);
    EXPECT_GT(job, 0);
    for (int page = 1; page <= 2; ++page) {
      if (page == 2) {
        EXPECT_EQ(ResetDCW(dc, reinterpret_cast<DEVMODEW const*>(afterReset.data())), dc);
      }
      EXPECT_GT(StartPage(dc), 0);
      std::u16string const text = u"Page " + std::u16string(1, static_cast<char16_t>(u'0' + page));
      TextOutW(dc, 300, 300, text.c_str(), static_cast<int>(text.size()));
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    char file[32];
    std::snprintf(file, sizeof file, "%05d.SPL", job);
    return ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / file);
  };

  std::string const spooled = print(reset);
  EXPECT_EQ(Count(spooled, kDefinition), 2u) << "defined at the start and again after the reset";
  EXPECT_GT(spooled.rfind(kDefinition), spooled.find("(Page 1) show"));
  EXPECT_EQ(Count(spooled, "\nDoWatermark_23456\n"), 2u) << "each page draws the macro once";
  EXPECT_EQ(Count(print(first), kDefinition), 1u) << "a reset to the same watermark sends nothing new";

  std::vector<GreyPage> const pages = Render(spooled);
  std::vector<GreyPage> const plain = Render(PrintTwoPages("PS", false));
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(plain.size(), 2u);
  for (std::size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    int const grey = 255 * (100 - (p == 0 ? kDensity : kSecondDensity)) / 100;
    long ink = 0, otherGrey = 0;
    for (int y = 0; y < pages[p].height; ++y)
      for (int x = 0; x < pages[p].width; ++x) {
        if (pages[p].At(x, y) == plain[p].At(x, y)) continue;
        ++ink;
        otherGrey += std::abs(pages[p].At(x, y) - grey) > 2;
      }
    EXPECT_GT(ink, 300) << "the page carries its watermark";
    EXPECT_EQ(otherGrey, 0) << "in that watermark's grey";
  }
}

// A job is written in the language its printer named as the job started: the printer's language
// changed between two pages of a PostScript job (another process setting its driver data) leaves
// the rest of that job PostScript, and the next job takes the new language.
TEST_F(JobPageStream, AJobKeepsTheLanguageItsPrinterNamedAsItStarted) {
  std::u16string name = u"PS";
  auto startJob = [&](HDC dc) {
    std::u16string const document = u"Language";
    DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    int const job = StartDocW(dc, &info);
    EXPECT_GT(job, 0);
    return job;
  };
  auto page = [&](HDC dc) {
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
  };
  auto spooled = [&](int job) {
    char file[32];
    std::snprintf(file, sizeof file, "%05d.SPL", job);
    return ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / file);
  };
  HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  int const first = startJob(dc);
  page(dc);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", "PS", "xPDL", "hpgl2", "--key", "PrinterDriverData"}).exitCode, 0);
  page(dc);
  EXPECT_GT(EndDoc(dc), 0);
  int const second = startJob(dc);
  page(dc);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  std::string const job = spooled(first);
  EXPECT_EQ(job.rfind("%!PS", 0), 0u);
  EXPECT_EQ(Count(job, "%%Page: "), 2u) << "both pages are PostScript pages";
  EXPECT_EQ(job.find(kEscape), std::string::npos) << "nothing of PCL in it";
  ASSERT_GE(job.size(), 6u);
  EXPECT_EQ(job.substr(job.size() - 6), "%%EOF\n");
  EXPECT_EQ(Render(job).size(), 2u) << "Ghostscript draws both pages";
  std::string const next = spooled(second);
  EXPECT_EQ(next.rfind(std::string{kEscape} + "E", 0), 0u) << "the next job is PCL";
  EXPECT_EQ(next.find("%!PS"), std::string::npos);
}

// The PCL job resets the printer, defines the watermark's macro once, calls it after each page's
// content and deletes it at the end; its HP-GL/2 part, drawn by hp2xx, lies where the PostScript
// printer's watermark lies.
TEST_F(JobPageStream, PclPagesCallTheHpgl2MacroThatHp2xxDrawsWhereThePostScriptOneLies) {
  std::string const job = PrintTwoPages("HP", true);
  std::string const select = std::string{kEscape} + "&f23456Y";
  std::string const reset = std::string{kEscape} + "E";
  EXPECT_EQ(job.rfind(reset, 0), 0u);
  EXPECT_EQ(job.substr(job.size() - 2), reset);
  EXPECT_EQ(Count(job, select + kEscape + "&f0X"), 1u) << "the macro is defined once";
  EXPECT_EQ(Count(job, select + kEscape + "&f3X\x0c"), 2u) << "and called at the end of each page";
  EXPECT_EQ(Count(job, select + kEscape + "&f8X" + reset), 1u) << "and deleted at the end";
  EXPECT_LT(job.find("Page 1"), job.find("Page 2"));

  std::size_t const begin = job.find(std::string{kEscape} + "%1B"), end = job.find(std::string{kEscape} + "%0A");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  ASSERT_LT(begin, end);
  std::string hpgl = job.substr(begin + 4, end - begin - 4);
  EXPECT_NE(hpgl.find("PE"), std::string::npos) << "the outline travels as encoded polylines";
  // hp2xx applies no point-factor scaling on the input-relative corners, so it plots the
  // polylines in their own units: device units, y downwards, without the scaling and corners.
  for (char const* instruction : {"SC", "IR"}) {
    std::size_t const at = hpgl.find(instruction);
    ASSERT_NE(at, std::string::npos) << instruction;
    hpgl.erase(at, hpgl.find(';', at) + 1 - at);
  }
  std::string const units = "600";  // the printer's resolution
  EXPECT_NE(job.find(std::string{kEscape} + "&u" + units + "D"), std::string::npos);
  std::optional<std::string> const pbm =
      RunTool({"hp2xx", "-q", "-m", "pbm", "-x", "0", "-X", "5100", "-y", "0", "-Y", "6600", "-w", "215.9", "-h",
               "279.4", "-d", std::to_string(kDpi), "-f", "-"},
              {}, hpgl);
  ASSERT_TRUE(pbm.has_value()) << "hp2xx refused the HP-GL/2 part";
  // "P4", "W H", then rows of bits, a set bit being ink; hp2xx's y runs upwards.
  int width = 0, height = 0;
  std::size_t const size = pbm->find('\n', 3);
  ASSERT_EQ(pbm->rfind("P4\n", 0), 0u);
  ASSERT_EQ(std::sscanf(pbm->c_str() + 3, "%d %d", &width, &height), 2);
  std::size_t const rows = size + 1, rowBytes = static_cast<std::size_t>(width + 7) / 8;
  ASSERT_GE(pbm->size(), rows + rowBytes * static_cast<std::size_t>(height));
  Ink drawn;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (static_cast<unsigned char>((*pbm)[rows + static_cast<std::size_t>(y) * rowBytes + x / 8]) >> (7 - x % 8) & 1)
        drawn.Add(x, height - 1 - y);
  ASSERT_GT(drawn.pixels, 300) << "hp2xx draws the watermark";

  std::vector<Ink> const postScript = WatermarkInk();
  ASSERT_FALSE(postScript.empty());
  Ink const& expected = postScript[0];
  EXPECT_NEAR(drawn.left, expected.left, 2);
  EXPECT_NEAR(drawn.right, expected.right, 2);
  EXPECT_NEAR(drawn.top, expected.top, 2);
  EXPECT_NEAR(drawn.bottom, expected.bottom, 2);
}

}  // namespace
}  // namespace tlm::testing
