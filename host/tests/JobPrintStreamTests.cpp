// tlmhost job print on every sample printer: the job's settings (copies, two-sided, landscape,
// a tray of the model's, a watermark) reach the stream in the printer's own language, read by
// readers that are not the writer: a PCL XL reader of the tests' own, Ghostscript for PostScript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GreyPages.h"
#include "PclXlStreamReader.h"
#include "SamplePrinterTest.h"
#include "tlmwin/spooler.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;
namespace xl = pclxlref;

constexpr std::size_t kDefaultSourceOffset = offsetof(DEVMODEW, dmDefaultSource);
constexpr unsigned kPages = 3, kCopies = 2;
// Ghostscript draws the watermark's fine pattern turned a quarter only from this resolution up.
constexpr int kDpi = 150;

struct SampleModel {
  std::string model, language;
};

// The sample models of the built package: its model list's model and language columns.
std::vector<SampleModel> SampleModels() {
  std::ifstream list(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  std::vector<SampleModel> models;
  std::string line;
  std::getline(list, line);
  while (std::getline(list, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() >= 4) models.push_back({cells[0], cells[3]});
  }
  return models;
}

// Trays a DEVMODE names by number, and the media source the PCL XL protocol names each by.
struct Tray {
  short bin;
  int mediaSource;
};
constexpr Tray kTrays[] = {{2, 5} /* lower cassette */, {1, 4} /* upper cassette */, {4, 2} /* manual feed */};

class JobPrintStream : public SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TlmhostRun const added = Tlmhost({"watermark", "add-text", "WWWW", "--density", "50", "--size", "48"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    m_watermark = added.out.substr(16, added.out.size() - 17);
  }

  /// A tray the printer's driver offers (its DC_BINS), of those the test knows; the lower one
  /// when it offers none of them.
  static Tray TrayOf(std::string const& printer) {
    std::u16string const name(printer.begin(), printer.end());
    int const count = DeviceCapabilitiesW(name.c_str(), nullptr, DC_BINS, nullptr, nullptr);
    std::vector<WORD> bins(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0) DeviceCapabilitiesW(name.c_str(), nullptr, DC_BINS, reinterpret_cast<LPWSTR>(bins.data()), nullptr);
    for (Tray const& tray : kTrays)
      for (WORD bin : bins)
        if (bin == static_cast<WORD>(tray.bin)) return tray;
    return kTrays[0];
  }

  /// Prints `kPages` pages on `printer` with `settings` set in its DEVMODE, and `tray` in the
  /// DEVMODE the application hands the job; answers the job's spool file.
  std::string Print(std::string const& printer, std::vector<std::string> settings, short tray) {
    settings.insert(settings.begin(), {"devmode", "settings", printer});
    settings.push_back("--default");
    TlmhostRun const set = Tlmhost(settings);
    EXPECT_EQ(set.exitCode, 0) << set.err;
    fs::path const devmode = m_root.Path() / (printer + ".devmode");
    TlmhostRun const shown = Tlmhost({"devmode", "show", printer, "--out", devmode.string()});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    std::string bytes = ReadWholeFile(devmode);
    EXPECT_GT(bytes.size(), kDefaultSourceOffset + 2);
    if (bytes.size() < sizeof(DEVMODEW)) return {};
    std::memcpy(bytes.data() + kDefaultSourceOffset, &tray, sizeof tray);
    std::ofstream(devmode, std::ios::binary | std::ios::trunc) << bytes;
    TlmhostRun const printed =
        Tlmhost({"job", "print", printer, "--pages", std::to_string(kPages), "--devmode", devmode.string()});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    if (printed.exitCode != 0) return {};
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(PrintedJob(printed.out))));
    return ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
  }
  std::vector<std::string> Changed() const {
    return {"tlmd-watermark=" + m_watermark, "tlmd-ms-copies=" + std::to_string(kCopies), "sides=two-sided-long-edge",
            "tlmd-ms-orientation=ms-landscape"};
  }

  void CheckPclXl(std::string const& stream, Tray const& tray) {
    std::optional<PclXlJob> const job = PclXlStreamReader::Read(stream);
    ASSERT_TRUE(job.has_value()) << "the reader takes the whole job";
    auto has = [&](std::string const& line) {
      return std::find(job->pjl.begin(), job->pjl.end(), line) != job->pjl.end();
    };
    EXPECT_EQ(job->pjl.front(), "@PJL JOB");
    EXPECT_TRUE(has("@PJL SET QTY=" + std::to_string(kCopies))) << "collated copies of the whole job";
    EXPECT_EQ(job->trailer, "\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X");
    ASSERT_FALSE(job->operators.empty());
    EXPECT_EQ(job->operators.front().tag, xl::kBeginSession);
    EXPECT_EQ(job->operators.back().tag, xl::kEndSession);
    EXPECT_EQ(job->operators.front().attributes.at(xl::kUnitsPerMeasure), (std::vector<double>{600, 600}));

    std::vector<PclXlOperator const*> const pages = job->All(xl::kBeginPage);
    ASSERT_EQ(pages.size(), kPages);
    ASSERT_EQ(job->All(xl::kEndPage).size(), kPages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      EXPECT_EQ(pages[p]->Number(xl::kOrientation), xl::kLandscape);
      EXPECT_EQ(pages[p]->Number(xl::kMediaSource), tray.mediaSource);
      EXPECT_EQ(pages[p]->Number(xl::kDuplexPageMode), xl::kVerticalBinding) << "long-edge binding";
      EXPECT_EQ(pages[p]->Number(xl::kDuplexPageSide), p % 2 == 0 ? xl::kFrontSide : xl::kBackSide);
      EXPECT_FALSE(pages[p]->Has(xl::kSimplexPageMode));
      EXPECT_EQ(pages[p]->Number(xl::kMediaSize), xl::kLetter) << "the model's default paper";
    }
    // The watermark: one user stream defined before the first page, run inside every page.
    std::vector<PclXlOperator const*> const defined = job->All(xl::kBeginStream);
    ASSERT_EQ(defined.size(), 1u);
    std::string const streamName = defined[0]->Array(xl::kStreamName);
    EXPECT_EQ(streamName.rfind("TlMUserStream ", 0), 0u) << streamName;
    std::size_t runs = 0;
    bool inPage = false, definedBeforePages = false;
    for (PclXlOperator const& op : job->operators) {
      if (op.tag == xl::kBeginStream) definedBeforePages = !inPage && runs == 0;
      if (op.tag == xl::kReadStream) {
        EXPECT_GT(op.embedded, 0u) << "the stream carries the watermark";
      }
      if (op.tag == xl::kBeginPage) inPage = true;
      if (op.tag == xl::kEndPage) inPage = false;
      if (op.tag == xl::kExecStream) {
        EXPECT_TRUE(inPage);
        EXPECT_EQ(op.Array(xl::kStreamName), streamName);
        ++runs;
      }
    }
    EXPECT_TRUE(definedBeforePages);
    EXPECT_EQ(runs, kPages);
  }

  void CheckPostScript(std::string const& stream, Tray const& tray) {
    // The setup's page-device request, as a PostScript program would read it back.
    std::size_t const request = stream.find("setpagedevice");
    ASSERT_NE(request, std::string::npos);
    std::string const setup = stream.substr(stream.rfind("<<", request), request - stream.rfind("<<", request));
    for (std::string const& part : {"/NumCopies " + std::to_string(kCopies), std::string("/Duplex true"),
                                    std::string("/Tumble false"), "/MediaPosition " + std::to_string(tray.bin),
                                    std::string("/PageSize [612 792]")})
      EXPECT_NE(setup.find(part), std::string::npos) << part << " in " << setup;
    std::optional<std::string> const pgm =
        RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r" + std::to_string(kDpi),
                 "-sOutputFile=-", "-"},
                {}, stream);
    ASSERT_TRUE(pgm.has_value()) << "Ghostscript takes the job";
    std::vector<GreyPage> const pages = ReadPages(*pgm);
    ASSERT_EQ(pages.size(), kPages * kCopies) << "every page, each copy";
    for (std::size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("drawn page " + std::to_string(p + 1));
      GreyPage const& page = pages[p];
      EXPECT_LT(page.width, page.height) << "landscape pages go on the paper turned, not on turned paper";
      long watermark = 0, text = 0, textLeft = 0;
      for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
          unsigned char const v = page.At(x, y);
          if (v < 64) {
            ++text;
            textLeft += x < page.width / 4;
          } else if (v < 250 && std::abs(x - page.width / 2) < page.width / 3 && std::abs(y - page.height / 2) < page.height / 3) {
            ++watermark;
          }
        }
      EXPECT_GT(watermark, 100) << "the watermark in the middle of the page";
      EXPECT_GT(text, 10);
      EXPECT_EQ(textLeft, text) << "the page's top-left content along the paper's left edge";
    }
  }

  std::string m_watermark;
};

// Every sample model prints a whole job in its language with the settings it was given.
TEST_F(JobPrintStream, EverySampleModelsJobCarriesItsSettingsInItsLanguage) {
  std::vector<SampleModel> const models = SampleModels();
  ASSERT_FALSE(models.empty());
  int added = 0;
  for (SampleModel const& sample : models) {
    SCOPED_TRACE(sample.model + " (" + sample.language + ")");
    std::string const printer = "P" + std::to_string(++added);
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", sample.model}).exitCode, 0);
    Tray const tray = TrayOf(printer);
    std::string const stream = Print(printer, Changed(), tray.bin);
    ASSERT_FALSE(stream.empty()) << "the job's stream is spooled";
    if (sample.language == "pclxl")
      CheckPclXl(stream, tray);
    else if (sample.language == "postscript")
      CheckPostScript(stream, tray);
    else
      ADD_FAILURE() << "a sample model of a language the test does not read";
  }
}

// The papers a sample printer's driver offers, as an application lists them: as many numbers as
// names and sizes, each name a form of the printer's forms database of that size (read back by
// name, apart from the list), and the paper the model's settings hold among them.
TEST_F(JobPrintStream, EverySampleModelOffersItsPapersByNumberNameAndSize) {
  std::vector<SampleModel> const models = SampleModels();
  ASSERT_FALSE(models.empty());
  int added = 0;
  for (SampleModel const& sample : models) {
    SCOPED_TRACE(sample.model);
    std::string const printer = "Q" + std::to_string(++added);
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", sample.model}).exitCode, 0);
    // The model's paper by its size, micrometres as model settings lists it.
    TlmhostRun const settings = Tlmhost({"model", "settings", printer});
    ASSERT_EQ(settings.exitCode, 0) << settings.err;
    long width = 0, length = 0;
    for (std::string const& line : Lines(settings.out)) {
      std::vector<std::string> cells;
      std::stringstream row(line);
      for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
      if (cells.size() < 4 || cells[3].empty()) continue;
      if (cells[0] == "tlmd-effective-col/media-col/media-size/x-dimension") width = std::stol(cells[3]);
      if (cells[0] == "tlmd-effective-col/media-col/media-size/y-dimension") length = std::stol(cells[3]);
    }
    ASSERT_GT(width, 0);
    ASSERT_GT(length, 0);

    std::u16string name(printer.begin(), printer.end());
    int const count = DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
    ASSERT_GT(count, 0) << "the driver lists its papers";
    ASSERT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERNAMES, nullptr, nullptr), count);
    ASSERT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERSIZE, nullptr, nullptr), count);
    std::vector<WORD> numbers(static_cast<std::size_t>(count));
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * 64, u'x');
    std::vector<POINT> sizes(static_cast<std::size_t>(count));
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(numbers.data()), nullptr), count);
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr), count);
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr), count);

    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &handle, nullptr));
    bool modelsPaper = false;
    for (int i = 0; i < count; ++i) {
      std::u16string form(names.data() + i * 64);
      ASSERT_LT(form.size(), 64u) << "each name ends within its 64 characters";
      ASSERT_FALSE(form.empty()) << "paper " << numbers[static_cast<std::size_t>(i)];
      EXPECT_EQ(std::count(numbers.begin(), numbers.end(), numbers[static_cast<std::size_t>(i)]), 1);
      DWORD needed = 0;
      GetFormW(handle, form.data(), 1, nullptr, 0, &needed);
      std::vector<BYTE> bytes(needed > 0 ? needed : 1);
      ASSERT_TRUE(GetFormW(handle, form.data(), 1, bytes.data(), needed, &needed)) << "a form of the database";
      SIZEL const size = reinterpret_cast<FORM_INFO_1W const*>(bytes.data())->Size;  // thousandths of a mm
      EXPECT_NEAR(sizes[static_cast<std::size_t>(i)].x, size.cx / 100.0, 1.0);
      EXPECT_NEAR(sizes[static_cast<std::size_t>(i)].y, size.cy / 100.0, 1.0);
      if (std::abs(sizes[static_cast<std::size_t>(i)].x * 10 - width) <= 10 &&
          std::abs(sizes[static_cast<std::size_t>(i)].y * 10 - length) <= 10)
        modelsPaper = true;
    }
    ClosePrinter(handle);
    EXPECT_TRUE(modelsPaper) << "the paper of the model's settings, " << width << " x " << length << " um";
  }
}

// job show reads a job's stream back: the PCL XL job's PJL lines and each page's settings, the
// PostScript job's page-device request and pages; a stream cut anywhere is shown as far as it
// goes with its damage named, never as a whole one.
TEST_F(JobPrintStream, JobShowReadsTheSpooledStreamBack) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  auto show = [&](std::string const& printer, std::string const& job) {
    TlmhostRun const shown = Tlmhost({"job", "show", printer, job});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return Lines(shown.out);
  };
  auto has = [](std::vector<std::string> const& lines, std::string const& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  std::string const stream = Print(kPrinter, Changed(), kTrays[0].bin);
  std::vector<std::string> const lines = show(kPrinter, "1");
  for (std::string const& line :
       {std::string("job\t1"), std::string("language\tpclxl"), std::string("pjl\t@PJL SET QTY=2"), std::string("pages\t3"),
        std::string("page\t1\torientation=landscape\tmedia-size=letter\tmedia-source=lower-cassette\t"
                    "sides=two-sided-long-edge\tside=front\tstream=TlMUserStream 23456"),
        std::string("page\t2\torientation=landscape\tmedia-size=letter\tmedia-source=lower-cassette\t"
                    "sides=two-sided-long-edge\tside=back\tstream=TlMUserStream 23456")})
    EXPECT_TRUE(has(lines, line)) << line;
  for (std::string const& line : lines) EXPECT_NE(line.rfind("damage", 0), 0u) << line;

  Print("PS", Changed(), kTrays[0].bin);
  std::vector<std::string> const ps = show("PS", "2");
  for (std::string const& line : {std::string("language\tpostscript"), std::string("setup\tNumCopies=2"),
                                  std::string("setup\tDuplex=true"), std::string("setup\tMediaPosition=2"),
                                  std::string("page\t3\torientation=landscape"), std::string("pages\t3")})
    EXPECT_TRUE(has(ps, line)) << line;
  // Another printer's job is not this one's.
  TlmhostRun const other = Tlmhost({"job", "show", "PS", "1"});
  EXPECT_NE(other.exitCode, 0);
  EXPECT_TRUE(other.out.empty());

  // The PCL XL stream cut short at points throughout it: shown, its damage named.
  fs::path const spooled = m_root.Path() / "c/Windows/System32/spool/PRINTERS/00001.SPL";
  for (std::size_t cut = 1; cut < stream.size(); cut += stream.size() / 23 + 1) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    std::ofstream(spooled, std::ios::binary | std::ios::trunc) << stream.substr(0, cut);
    std::vector<std::string> const cutLines = show(kPrinter, "1");
    bool const named = std::any_of(cutLines.begin(), cutLines.end(),
                                   [](std::string const& line) { return line.rfind("damage\t", 0) == 0; });
    bool const unknown = has(cutLines, "language\tunknown");
    EXPECT_TRUE(named || unknown) << "a cut stream is never shown as a whole one";
  }
  // A FIFO where the stream belongs is refused at once, not waited on.
  fs::remove(spooled);
  ASSERT_EQ(mkfifo(spooled.c_str(), 0600), 0);
  TlmhostRun const fifo = Tlmhost({"job", "show", kPrinter, "1"});
  EXPECT_NE(fifo.exitCode, 0);
  EXPECT_TRUE(fifo.out.empty());
  EXPECT_NE(fifo.err.find("cannot read the stream of job 1"), std::string::npos) << fifo.err;
}

// A job through the XPS print path spools its stream too, the document writer rendering it in
// the printer's language: with the application's ticket that asks for two sides, its pages ask
// for them though the printer's own settings say one side; without a ticket they say one side.
// job list answers for the job with the stream's size.
TEST_F(JobPrintStream, AnXpsPathJobSpoolsItsStreamWithItsTicketsSettings) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Xps", "--model", kPrinter}).exitCode, 0);
  // The document writer as the base driver, with the PCL driver's user interface (0x428).
  ASSERT_EQ(Tlmhost({"printer", "data", "set", "Xps", "xBaseDriverCaps", "2804000000000000", "--type", "REG_BINARY", "--key",
                     "PrinterDriverData"})
                .exitCode,
            0);
  std::string const ticket = (m_root.Path() / "two-sided.xml").string();
  ASSERT_EQ(Tlmhost({"devmode", "settings", "Xps", "sides=two-sided-long-edge", "--default"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"ticket", "snapshot", "Xps", ticket}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "settings", "Xps", "sides=one-sided", "--default"}).exitCode, 0);
  for (bool withTicket : {true, false}) {
    SCOPED_TRACE(withTicket ? "with the ticket" : "without a ticket");
    std::vector<std::string> args = {"job", "print", "Xps", "--xps", "--pages", std::to_string(kPages)};
    if (withTicket) args.insert(args.end(), {"--ticket", ticket});
    TlmhostRun const printed = Tlmhost(args);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = PrintedJob(printed.out);
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job)));
    std::string const stream = ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
    std::optional<PclXlJob> const read = PclXlStreamReader::Read(stream);
    ASSERT_TRUE(read.has_value()) << "a whole PCL XL job";
    std::vector<PclXlOperator const*> const pages = read->All(xl::kBeginPage);
    ASSERT_EQ(pages.size(), kPages);
    for (PclXlOperator const* page : pages) {
      EXPECT_EQ(page->Has(xl::kDuplexPageMode), withTicket);
      EXPECT_EQ(page->Has(xl::kSimplexPageMode), !withTicket);
    }
    std::vector<std::string> const listed = Lines(Tlmhost({"job", "list", "Xps"}).out);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back().substr(0, job.size() + 1), job + "\t");
    EXPECT_EQ(listed.back().substr(listed.back().rfind('\t') + 1), std::to_string(stream.size()));
  }
}

// job print killed while its pages are spooled: the job stays a spooling one, its stream is shown
// as one that does not end, and it has no item list, which only a document's end writes. So also
// for a PostScript job with a back cover, whose stream holds each page back until the next.
TEST_F(JobPrintStream, AJobPrintKilledMidStreamLeavesNoJobThatClaimsToBeWhole) {
  fs::path const folder = m_root.Path() / "c/Windows/System32/spool/PRINTERS";
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "settings", "PS", "tlmd-cover-options=cover-both-same", "--default"}).exitCode, 0);
  struct Case {
    char const* printer;
    char const* spool;
    char const* damage;
    // What the stream holds once a page or two are spooled.
    char const* written;
  } const cases[] = {{kPrinter, "00001", "damage\tthe PCL XL session does not end", ""},
                     {"PS", "00002", "damage\tthe PostScript job does not end", "%%Page: 2 2"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer);
    fs::path const spool = folder / (std::string(c.spool) + ".SPL");
    pid_t const pid = StartTlmhost({"job", "print", c.printer, "--pages", "9999"});
    ASSERT_GT(pid, 0);
    // Killed once its stream holds a page or two.
    bool spooling = false;
    for (int wait = 0; wait < 600 && !spooling; ++wait) {
      std::error_code ec;
      spooling = fs::file_size(spool, ec) > 400 && !ec && ReadWholeFile(spool).find(c.written) != std::string::npos;
      if (!spooling) usleep(50 * 1000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(spooling) << "the job's pages were being spooled";
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed before the job's end";
    std::vector<std::string> const jobs = Lines(Tlmhost({"job", "list", c.printer}).out);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].find("\tspooling\t"), std::string::npos) << jobs[0];
    std::string const id = std::to_string(std::stoul(c.spool));
    TlmhostRun const shown = Tlmhost({"job", "show", c.printer, id});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    std::vector<std::string> const lines = Lines(shown.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "status\tspooling"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.damage), lines.end()) << shown.out;
    EXPECT_FALSE(fs::exists(folder / (std::string(c.spool) + ".ITM")));
  }
}

// A red watermark keeps its colour on a colour model, whose jobs are colour ones unless told
// otherwise, and is grey on a monochrome one: Ghostscript finds red pixels in the one and only
// grey in the other; the PCL XL models' jobs say the same in PJL and in their pages' colour space.
TEST_F(JobPrintStream, AColourModelsJobKeepsItsColourAndAMonochromeOnesIsGrey) {
  TlmhostRun const added = Tlmhost({"watermark", "add-text", "RRRR", "--density", "100", "--size", "48", "--rgb", "255,0,0"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  std::string const red = added.out.substr(16, added.out.size() - 17);
  struct Case {
    char const* model;
    bool colour;
  };
  // The sample models are colour ones but for two PCL XL ones; a PostScript printer whose
  // product information says monochrome stands for a monochrome PostScript model.
  ASSERT_EQ(Tlmhost({"printer", "add", "Mono", "--model", "Talmo Model 24"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", "Mono", "xColor", "Monochrome", "--key", "PrinterDriverData"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "add", "Colour", "--model", "Talmo Model 24"}).exitCode, 0);
  for (Case const& c : {Case{"Colour", true}, Case{"Mono", false}}) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Tlmhost({"devmode", "settings", c.model, "tlmd-watermark=" + red, "--default"}).exitCode, 0);
    TlmhostRun const printed = Tlmhost({"job", "print", c.model});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(PrintedJob(printed.out))));
    std::string const job = ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
    std::optional<std::string> const ppm = RunTool(
        {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r" + std::to_string(kDpi), "-sOutputFile=-", "-"},
        {}, job);
    ASSERT_TRUE(ppm.has_value());
    int width = 0, height = 0;
    // "P6", Ghostscript's comment lines, "W H", "255", three bytes a pixel.
    ASSERT_EQ(ppm->rfind("P6\n", 0), 0u);
    std::size_t size = 3;
    while (size < ppm->size() && (*ppm)[size] == '#') size = ppm->find('\n', size) + 1;
    ASSERT_EQ(std::sscanf(ppm->c_str() + size, "%d %d", &width, &height), 2);
    std::size_t const pixels = static_cast<std::size_t>(width) * height * 3;
    ASSERT_GE(ppm->size(), pixels);
    std::string const rgb = ppm->substr(ppm->size() - pixels);
    long redPixels = 0, greyInk = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      int const r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
                b = static_cast<unsigned char>(rgb[i + 2]);
      redPixels += r > 200 && g < 60 && b < 60;
      greyInk += r < 250 && r == g && g == b;
    }
    if (c.colour) {
      EXPECT_GT(redPixels, 1000) << "the watermark is red";
    } else {
      EXPECT_EQ(redPixels, 0);
      EXPECT_GT(greyInk, 1000) << "the watermark is grey";
    }
  }
  // PCL XL: the first two sample models of the language with each colour.
  std::map<bool, std::string> pclXl;
  int added2 = 0;
  for (SampleModel const& sample : SampleModels()) {
    if (sample.language != "pclxl") continue;
    std::string const printer = "X" + std::to_string(++added2);
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", sample.model}).exitCode, 0);
    TlmhostRun const colour = Tlmhost({"printer", "data", "get", printer, "xColor"});
    pclXl.emplace(colour.out.find("Color") != std::string::npos, printer);
  }
  ASSERT_EQ(pclXl.size(), 2u) << "colour and monochrome PCL XL models";
  for (auto const& [colour, printer] : pclXl) {
    SCOPED_TRACE(printer);
    std::string const stream = Print(printer, {"tlmd-watermark=" + red}, kTrays[0].bin);
    std::optional<PclXlJob> const job = PclXlStreamReader::Read(stream);
    ASSERT_TRUE(job.has_value());
    EXPECT_NE(std::find(job->pjl.begin(), job->pjl.end(),
                        std::string("@PJL SET RENDERMODE=") + (colour ? "COLOR" : "GRAYSCALE")),
              job->pjl.end());
    for (PclXlOperator const* space : job->All(xl::kSetColorSpace))
      EXPECT_EQ(space->Number(xl::kColorSpace), colour ? 1 : 0) << "RGB or grey";
  }
}


// The job ticket of the job's own settings, made from the DEVMODE the application hands the job
// (not the printer's kept one), at the start of the job in the comment form of the printer's
// language; xmllint reads the document taken out of the spool file. A job whose ticket asks for
// other copies differs from it only in the ticket's lines, and job show lists those lines.
struct TicketInStream {
  std::vector<std::string> lines;  ///< the document's lines
  std::string rest;                ///< the stream without the ticket's lines
};

TicketInStream TicketOf(std::string const& stream, std::string const& language) {
  TicketInStream found;
  std::string const prefix = language == "pclxl" ? "@PJL ZVTK " : "%TLM ";
  std::size_t at = 0;
  bool inPostScriptTicket = false;
  while (at < stream.size()) {
    std::size_t end = stream.find('\n', at);
    end = end == std::string::npos ? stream.size() : end + 1;
    std::string const whole = stream.substr(at, end - at);
    std::string line = whole;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    at = end;
    bool ticket = false;
    if (language == "pclxl") {
      ticket = line.rfind(prefix, 0) == 0 || line == "@PJL ZVTK";
    } else if (line == "%TLMbegin: 001.0300") {
      inPostScriptTicket = ticket = true;
      EXPECT_EQ(found.rest, "%!PS\n") << "the ticket opens the header";
      continue;
    } else if (inPostScriptTicket) {
      ticket = true;
      if (line == "%TLMend") {
        inPostScriptTicket = false;
        continue;
      }
      EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    }
    if (ticket)
      found.lines.push_back(line.size() > prefix.size() ? line.substr(prefix.size()) : std::string());
    else
      found.rest += whole;
  }
  EXPECT_FALSE(inPostScriptTicket) << "the ticket's comments end";
  return found;
}

// The page-device requests a PostScript stream makes between a page's "%%Page:" comment and its
// content (its first "save"), each read as its keys and values, by page; and the stream without
// them.
struct PageRequestsInStream {
  std::map<unsigned, std::vector<std::map<std::string, std::string>>> pages;
  std::string rest;
};

PageRequestsInStream PageRequestsOf(std::string const& stream) {
  PageRequestsInStream found;
  std::istringstream lines(stream);
  unsigned page = 0;
  bool beforeContent = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("%%Page: ", 0) == 0) {
      page = static_cast<unsigned>(std::stoul(line.substr(8)));
      beforeContent = true;
    } else if (line == "save") {
      beforeContent = false;
    } else if (beforeContent) {
      // "<< /Key value ... >> setpagedevice": a key's value is what follows it up to the next key.
      std::string const end = " >> setpagedevice";
      EXPECT_EQ(line.rfind("<<", 0), 0u) << line;
      EXPECT_TRUE(line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) << line;
      std::map<std::string, std::string> request;
      std::istringstream words(line.substr(2, line.size() - 2 - std::min(line.size() - 2, end.size())));
      std::string key;
      for (std::string word; words >> word;) {
        if (word[0] == '/' && (key.empty() || !request[key].empty())) {
          key = word.substr(1);
          request[key];
        } else if (!key.empty()) {
          request[key] += (request[key].empty() ? "" : " ") + word;
        }
      }
      found.pages[page].push_back(request);
      continue;
    }
    found.rest += line + "\n";
  }
  return found;
}

// The answer of xmllint's XPath query over `document`, without the line end it adds; none when
// xmllint does not take the document.
std::optional<std::string> XPath(std::string const& document, std::string const& xpath) {
  std::optional<std::string> answer = RunTool({"xmllint", "--nonet", "--xpath", xpath, "-"}, {}, document);
  if (answer && !answer->empty() && answer->back() == '\n') answer->pop_back();
  return answer;
}

TEST_F(JobPrintStream, AJobCarriesTheJobTicketOfItsOwnDevmodeInItsLanguage) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  struct Case {
    std::string printer, language;
  } const cases[] = {{kPrinter, "pclxl"}, {"PS", "postscript"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer + " (" + c.language + ")");
    // The job's DEVMODE asks for 2 copies on two sides; the printer keeps 3 after it.
    auto devmodeWith = [&](std::string const& copies, std::string const& sides) {
      EXPECT_EQ(Tlmhost({"devmode", "settings", c.printer, "copies=" + copies, "sides=" + sides, "--default"}).exitCode, 0);
      fs::path const file = m_root.Path() / (c.printer + " " + copies + ".devmode");
      EXPECT_EQ(Tlmhost({"devmode", "show", c.printer, "--out", file.string()}).exitCode, 0);
      return file.string();
    };
    std::string const two = devmodeWith("2", "two-sided-long-edge"), three = devmodeWith("3", "two-sided-long-edge");
    auto print = [&](std::string const& devmode) {
      TlmhostRun const printed = Tlmhost({"job", "print", c.printer, "--pages", "2", "--devmode", devmode});
      EXPECT_EQ(printed.exitCode, 0) << printed.err;
      std::string const job = PrintedJob(printed.out);
      char name[32];
      std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job.empty() ? "0" : job)));
      return std::make_pair(job, ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name));
    };
    auto const [job, stream] = print(two);
    TicketInStream const ticket = TicketOf(stream, c.language);
    ASSERT_FALSE(ticket.lines.empty()) << "the stream carries a job ticket";
    std::string document;
    for (std::string const& line : ticket.lines) document += line + "\n";
    auto query = [&](std::string const& xpath) { return XPath(document, xpath); };
    ASSERT_TRUE(RunTool({"xmllint", "--nonet", "--noout", "-"}, {}, document).has_value()) << document;
    EXPECT_EQ(query("string(/jotf/job-template-attributes/copies)"), "2") << document;
    EXPECT_EQ(query("string(/jotf/job-template-attributes/sides)"), "two-sided-long-edge") << document;

    // job show lists the ticket's lines, tabs shown as \t.
    TlmhostRun const shown = Tlmhost({"job", "show", c.printer, job});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    std::vector<std::string> listed;
    for (std::string const& line : Lines(shown.out))
      if (line.rfind("ticket\t", 0) == 0) listed.push_back(line.substr(7));
    ASSERT_EQ(listed.size(), ticket.lines.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      std::string expected;
      for (char ch : ticket.lines[i]) expected += ch == '\t' ? std::string("\\t") : std::string(1, ch);
      EXPECT_EQ(listed[i], expected);
    }

    // Another job's settings change its ticket, and nothing else of its stream.
    auto const [other, otherStream] = print(three);
    TicketInStream const otherTicket = TicketOf(otherStream, c.language);
    EXPECT_NE(otherTicket.lines, ticket.lines);
    std::string otherDocument;
    for (std::string const& line : otherTicket.lines) otherDocument += line + "\n";
    EXPECT_EQ(XPath(otherDocument, "string(/jotf/job-template-attributes/copies)"), "3");
    EXPECT_EQ(otherTicket.rest, ticket.rest) << "the streams differ only in their tickets";
  }
}


// The copies an application asks for in the DEVMODE (dmCopies) are the job's: its stream asks for
// them (PJL QTY, PostScript NumCopies), and its ticket asks for the same count, never the
// settings' own single copy against them. Every sample model: where the model offers a choice of
// whose copies the job takes, its own rules leave the ticket's copies out (the stream's then
// stand), else the ticket carries the application's.
TEST_F(JobPrintStream, AJobsTicketAsksForTheCopiesItsApplicationAsked) {
  std::vector<SampleModel> const models = SampleModels();
  ASSERT_FALSE(models.empty());
  int added = 0;
  std::vector<std::string> carried;
  for (SampleModel const& sample : models) {
    SCOPED_TRACE(sample.model + " (" + sample.language + ")");
    std::string const printer = "C" + std::to_string(++added);
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", sample.model}).exitCode, 0);
    std::string const stream = Print(printer, {"tlmd-ms-copies=" + std::to_string(kCopies)}, TrayOf(printer).bin);
    ASSERT_FALSE(stream.empty());
    std::string const asked = sample.language == "pclxl" ? "@PJL SET QTY=" + std::to_string(kCopies) + "\r\n"
                                                         : "/NumCopies " + std::to_string(kCopies);
    EXPECT_NE(stream.find(asked), std::string::npos) << "the stream asks for the application's copies";
    TicketInStream const ticket = TicketOf(stream, sample.language);
    ASSERT_FALSE(ticket.lines.empty()) << "the stream carries a job ticket";
    std::string document;
    for (std::string const& line : ticket.lines) document += line + "\n";
    std::optional<std::string> const copies = XPath(document, "string(/jotf/job-template-attributes/copies)");
    ASSERT_TRUE(copies.has_value()) << document;
    if (copies->empty()) {
      EXPECT_EQ(XPath(document, "count(//copies)"), "0") << document;
      continue;
    }
    carried.push_back(sample.model);
    EXPECT_EQ(*copies, std::to_string(kCopies)) << document;
  }
  // The PCL XL and the PostScript models that offer no choice carry them.
  for (std::string const& model : {std::string(kPrinter), std::string("Talmo Model 24")})
    EXPECT_NE(std::find(carried.begin(), carried.end(), model), carried.end()) << model;
}


// A front cover chosen in the DEVMODE reaches the job's ticket: the cover collection with what
// the printer offers of a cover (whether it is printed on), read by xmllint; the job without the
// cover differs from it only in its ticket. The special pages' saved state gives the same cover
// to the job ticket the model writes.
TEST_F(JobPrintStream, AFrontCoverReachesTheJobTicket) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  struct Case {
    std::string printer, language;
  } const cases[] = {{kPrinter, "pclxl"}, {"PS", "postscript"}};
  std::string const cover = "string(/jotf/job-template-attributes/cover-front/cover-type)";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer + " (" + c.language + ")");
    auto devmodeWith = [&](std::string const& option) {
      TlmhostRun const set = Tlmhost({"devmode", "settings", c.printer, "tlmd-cover-options=" + option, "--default"});
      EXPECT_EQ(set.exitCode, 0) << set.err;
      fs::path const file = m_root.Path() / (c.printer + " " + option + ".devmode");
      EXPECT_EQ(Tlmhost({"devmode", "show", c.printer, "--out", file.string()}).exitCode, 0);
      return file.string();
    };
    std::string const withCover = devmodeWith("cover-front-only"), without = devmodeWith("cover-none");
    auto print = [&](std::string const& devmode) {
      TlmhostRun const printed = Tlmhost({"job", "print", c.printer, "--pages", "2", "--devmode", devmode});
      EXPECT_EQ(printed.exitCode, 0) << printed.err;
      std::string const job = PrintedJob(printed.out);
      char name[32];
      std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job.empty() ? "0" : job)));
      return TicketOf(ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name), c.language);
    };
    auto document = [](TicketInStream const& ticket) {
      std::string text;
      for (std::string const& line : ticket.lines) text += line + "\n";
      return text;
    };
    TicketInStream const covered = print(withCover), plain = print(without);
    EXPECT_EQ(XPath(document(covered), cover), "print-none") << document(covered);
    EXPECT_EQ(XPath(document(plain), "count(/jotf/job-template-attributes/cover-front)"), "0") << document(plain);
    // A PostScript job's pages also ask for the cover's settings (see the next test).
    EXPECT_EQ(PageRequestsOf(covered.rest).rest, PageRequestsOf(plain.rest).rest)
        << "the streams differ only in their tickets and the pages' requests";

    fs::path const state = m_root.Path() / (c.printer + ".pages");
    ASSERT_EQ(Tlmhost({"model", "special-pages", "cover", "set", c.printer, "front", "--save-state", state.string()}).exitCode, 0);
    TlmhostRun const jotf = Tlmhost({"model", "jotf", c.printer, "--from-state", state.string()});
    ASSERT_EQ(jotf.exitCode, 0) << jotf.err;
    EXPECT_EQ(XPath(jotf.out, cover), "print-none") << jotf.out;
  }
}


// A front cover asks for its own sides at the page it takes (a cover is one sheet, printed on its
// front) and the job's own settings back at the next; Ghostscript draws every page of the job,
// and without the cover the stream differs only in the ticket and those requests.
TEST_F(JobPrintStream, AFrontCoverIsAskedForAtItsPageOfAPostScriptJob) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  auto print = [&](std::string const& cover) {
    TlmhostRun const set = Tlmhost(
        {"devmode", "settings", "PS", "sides=two-sided-long-edge", "tlmd-cover-options=" + cover, "--default"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    fs::path const devmode = m_root.Path() / ("PS " + cover + ".devmode");
    EXPECT_EQ(Tlmhost({"devmode", "show", "PS", "--out", devmode.string()}).exitCode, 0);
    TlmhostRun const printed =
        Tlmhost({"job", "print", "PS", "--pages", std::to_string(kPages), "--devmode", devmode.string()});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = PrintedJob(printed.out);
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job.empty() ? "0" : job)));
    return ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
  };
  std::string const covered = print("cover-front-only"), plain = print("cover-none");
  PageRequestsInStream const withCover = PageRequestsOf(TicketOf(covered, "postscript").rest),
                             without = PageRequestsOf(TicketOf(plain, "postscript").rest);
  EXPECT_TRUE(without.pages.empty()) << "a job of no special pages asks for nothing at its pages";
  ASSERT_EQ(withCover.pages.count(1), 1u) << covered;
  ASSERT_EQ(withCover.pages.at(1).size(), 1u);
  std::map<std::string, std::string> const cover = withCover.pages.at(1)[0];
  EXPECT_EQ(cover.at("Duplex"), "false") << "the cover is one sheet, printed on its front";
  EXPECT_EQ(cover.count("PageSize"), 0u) << "the cover keeps the job's media";
  ASSERT_EQ(withCover.pages.count(2), 1u) << "the job's own settings again after the cover";
  ASSERT_EQ(withCover.pages.at(2).size(), 1u);
  std::map<std::string, std::string> const back = withCover.pages.at(2)[0];
  EXPECT_EQ(back.at("Duplex"), "true");
  EXPECT_EQ(back.at("Tumble"), "false");
  EXPECT_EQ(back.at("PageSize"), "[612 792]");
  EXPECT_EQ(withCover.pages.count(3), 0u);
  EXPECT_EQ(withCover.rest, without.rest) << "the streams differ only in the ticket and the pages' requests";

  for (std::string const* stream : {&covered, &plain}) {
    std::optional<std::string> const pgm = RunTool(
        {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72", "-sOutputFile=-", "-"}, {}, *stream);
    ASSERT_TRUE(pgm.has_value()) << "Ghostscript takes the job";
    EXPECT_EQ(ReadPages(*pgm).size(), kPages);
  }
}

// The special pages a PostScript job's pages ask for, and the page it holds back until it knows
// whether it is the last, are the base driver's own state of the document: the job's item list
// (what the plug-in and the application handed the job) holds no item of them, while the covers
// are still asked for at their pages.
TEST_F(JobPrintStream, APostScriptJobsSpecialPagesStayOutOfItsItems) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  TlmhostRun const set = Tlmhost(
      {"devmode", "settings", "PS", "sides=two-sided-long-edge", "tlmd-cover-options=cover-both-same", "--default"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  fs::path const devmode = m_root.Path() / "PS cover.devmode";
  ASSERT_EQ(Tlmhost({"devmode", "show", "PS", "--out", devmode.string()}).exitCode, 0);
  TlmhostRun const printed = Tlmhost({"job", "print", "PS", "--pages", std::to_string(kPages), "--devmode", devmode.string()});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  std::string const job = PrintedJob(printed.out);
  char name[32];
  std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job.empty() ? "0" : job)));
  PageRequestsInStream const requests =
      PageRequestsOf(TicketOf(ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name), "postscript").rest);
  EXPECT_EQ(requests.pages.count(1), 1u) << "the cover is asked for at its page";
  EXPECT_EQ(requests.pages.count(kPages), 1u) << "the back cover is asked for at the last page, held back for it";

  TlmhostRun const items = Tlmhost({"job", "items", "PS", job});
  ASSERT_EQ(items.exitCode, 0) << items.err;
  EXPECT_FALSE(Lines(items.out).empty()) << "the plug-in's items are listed";
  for (std::string const& line : Lines(items.out)) {
    std::string const id = line.substr(0, line.find('\t'));
    EXPECT_NE(id, std::to_string(0x42440001)) << line;
    EXPECT_NE(id, std::to_string(0x42440002)) << "the page held back is no item either: " << line;
    // Nor does any item hold the provider's lines of special pages (listed in hexadecimal).
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(lower.find("206f6e652d736964656420"), std::string::npos) << line;
  }
}

// A job with a front cover and a page exception (its own sides and media type on page 3 of a
// two-sided job), put into the DEVMODE from the special pages' saved state: its ticket, read by
// xmllint, carries both; a PostScript job's pages ask for the cover's and the exception's
// settings at their pages and for the job's own after each; the readers that are not the writer
// (Ghostscript, the tests' PCL XL reader) take every page; without them the stream differs only
// in the ticket and those requests.
TEST_F(JobPrintStream, AFrontCoverAndAPageExceptionReachTheTicketAndThePagesTheyName) {
  constexpr unsigned kJobPages = 4;
  struct Case {
    std::string printer, model, language;
  } const cases[] = {{"PS", "Talmo Model 24", "postscript"}, {"XL", "Talmo Model 33", "pclxl"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer + " (" + c.language + ")");
    ASSERT_EQ(Tlmhost({"printer", "add", c.printer, "--model", c.model}).exitCode, 0);
    auto print = [&](std::vector<std::string> const& pages, std::string const& cover) {
      fs::path const state = m_root.Path() / (c.printer + " " + cover + ".state");
      TlmhostRun const saved = Tlmhost(
          [&] {
            std::vector<std::string> args{"model", "special-pages", "exception"};
            args.insert(args.end(), pages.begin(), pages.end());
            args.push_back("--save-state");
            args.push_back(state.string());
            return args;
          }());
      EXPECT_EQ(saved.exitCode, 0) << saved.err;
      TlmhostRun const set = Tlmhost({"devmode", "settings", c.printer, "--from-state", state.string(),
                                      "sides=two-sided-long-edge", "tlmd-cover-options=" + cover, "--default"});
      EXPECT_EQ(set.exitCode, 0) << set.err;
      fs::path const devmode = m_root.Path() / (c.printer + " " + cover + ".devmode");
      EXPECT_EQ(Tlmhost({"devmode", "show", c.printer, "--out", devmode.string()}).exitCode, 0);
      TlmhostRun const printed =
          Tlmhost({"job", "print", c.printer, "--pages", std::to_string(kJobPages), "--devmode", devmode.string()});
      EXPECT_EQ(printed.exitCode, 0) << printed.err;
      std::string const job = PrintedJob(printed.out);
      char name[32];
      std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job.empty() ? "0" : job)));
      return ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
    };
    std::string const special = print({"add", c.printer, "3", "sides=one-sided", "media-col/media-type=cardstock"},
                                      "cover-front-only");
    std::string const plain = print({"remove", c.printer, "3"}, "cover-none");
    TicketInStream const specialTicket = TicketOf(special, c.language), plainTicket = TicketOf(plain, c.language);
    std::string document, plainDocument;
    for (std::string const& line : specialTicket.lines) document += line + "\n";
    for (std::string const& line : plainTicket.lines) plainDocument += line + "\n";
    std::string const job = "/jotf/job-template-attributes/";
    EXPECT_EQ(XPath(document, "string(" + job + "cover-front/cover-type)"), "print-none") << document;
    EXPECT_EQ(XPath(document, "count(" + job + "page-overrides/value)"), "1") << document;
    std::string const exception = job + "page-overrides/value[1]/";
    EXPECT_EQ(XPath(document, "string(" + exception + "pages/value/lower-bound)"), "3");
    EXPECT_EQ(XPath(document, "string(" + exception + "pages/value/upper-bound)"), "3");
    EXPECT_EQ(XPath(document, "string(" + exception + "sides)"), "one-sided");
    EXPECT_EQ(XPath(document, "string(" + exception + "media-col/media-type)"), "cardstock");
    EXPECT_EQ(XPath(document, "string(" + job + "sides)"), "two-sided-long-edge");
    EXPECT_EQ(XPath(plainDocument, "count(" + job + "cover-front)"), "0") << plainDocument;
    EXPECT_EQ(XPath(plainDocument, "count(" + job + "page-overrides/value)"), "0") << plainDocument;

    PageRequestsInStream const asked = PageRequestsOf(specialTicket.rest), none = PageRequestsOf(plainTicket.rest);
    EXPECT_EQ(asked.rest, none.rest) << "the streams differ only in the ticket and the pages' requests";
    EXPECT_TRUE(none.pages.empty()) << "a job of no special pages asks for nothing at its pages";
    if (c.language == "pclxl") {
      EXPECT_TRUE(asked.pages.empty()) << "a PCL XL job leaves its special pages to the ticket";
      for (std::string const* stream : {&special, &plain}) {
        std::optional<PclXlJob> const read = PclXlStreamReader::Read(*stream);
        ASSERT_TRUE(read.has_value()) << "the reader takes the whole job";
        EXPECT_EQ(read->All(xl::kBeginPage).size(), kJobPages);
      }
      continue;
    }
    // Page 1 the cover, page 2 the job's own again, page 3 the exception, page 4 the job's own.
    auto only = [&](unsigned page) -> std::map<std::string, std::string> {
      auto const found = asked.pages.find(page);
      if (found == asked.pages.end() || found->second.size() != 1) {
        ADD_FAILURE() << "page " << page << " asks once";
        return {};
      }
      return found->second[0];
    };
    std::map<std::string, std::string> cover = only(1), afterCover = only(2), exceptionPage = only(3), after = only(4);
    EXPECT_EQ(cover["Duplex"], "false") << "the cover is one sheet, printed on its front";
    EXPECT_EQ(exceptionPage["Duplex"], "false") << "the exception's own sides";
    EXPECT_EQ(exceptionPage["MediaType"], "(cardstock)") << "the exception's own media type";
    for (std::map<std::string, std::string>* own : {&afterCover, &after}) {
      EXPECT_EQ((*own)["Duplex"], "true") << "the job's own sides again";
      EXPECT_EQ((*own)["Tumble"], "false");
      EXPECT_EQ((*own)["PageSize"], "[612 792]");
    }
    EXPECT_EQ(asked.pages.size(), kJobPages);
    for (std::string const* stream : {&special, &plain}) {
      std::optional<std::string> const pgm = RunTool(
          {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72", "-sOutputFile=-", "-"}, {}, *stream);
      ASSERT_TRUE(pgm.has_value()) << "Ghostscript takes the job";
      EXPECT_EQ(ReadPages(*pgm).size(), kJobPages);
    }
  }
}

// A back cover asks for its own sides at the document's last page, which the stream learns only
// at the document's end: each page waits for the next to begin. Both covers ask at the first and
// the last page, the job's own settings between them; Ghostscript draws every page; and without
// the covers the stream differs only in the ticket and those requests.
TEST_F(JobPrintStream, ABackCoverIsAskedForAtTheLastPageOfAPostScriptJob) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  auto print = [&](std::string const& cover, unsigned pages) {
    TlmhostRun const set = Tlmhost(
        {"devmode", "settings", "PS", "sides=two-sided-long-edge", "tlmd-cover-options=" + cover, "--default"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    fs::path const devmode = m_root.Path() / ("PS " + cover + ".devmode");
    EXPECT_EQ(Tlmhost({"devmode", "show", "PS", "--out", devmode.string()}).exitCode, 0);
    TlmhostRun const printed =
        Tlmhost({"job", "print", "PS", "--pages", std::to_string(pages), "--devmode", devmode.string()});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = PrintedJob(printed.out);
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job.empty() ? "0" : job)));
    return ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
  };
  struct Case {
    char const* cover;
    unsigned pages;
    // The pages that ask for one sheet on its front (a cover), and those that ask for the job's own.
    std::vector<unsigned> covers, own;
  } const cases[] = {
      // The sample model offers the back cover only together with the front one.
      {"cover-both-same", kPages, {1, kPages}, {2}},
      {"cover-both-same", 2, {1, 2}, {}},
      {"cover-both-same", 1, {1}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.cover) + ", " + std::to_string(c.pages) + " pages");
    std::string const covered = print(c.cover, c.pages), plain = print("cover-none", c.pages);
    TicketInStream const ticket = TicketOf(covered, "postscript");
    std::string document;
    for (std::string const& line : ticket.lines) document += line + "\n";
    EXPECT_EQ(XPath(document, "string(/jotf/job-template-attributes/cover-back/cover-type)"), "print-none") << document;
    PageRequestsInStream const asked = PageRequestsOf(ticket.rest), none = PageRequestsOf(TicketOf(plain, "postscript").rest);
    EXPECT_TRUE(none.pages.empty());
    EXPECT_EQ(asked.rest, none.rest) << "the streams differ only in the ticket and the pages' requests";
    EXPECT_EQ(asked.pages.size(), c.covers.size() + c.own.size()) << covered;
    // A cover's page asks last for the cover (a back cover right after the front one asks for
    // the job's own settings first, as any page that leaves one range for another).
    for (unsigned page : c.covers) {
      ASSERT_EQ(asked.pages.count(page), 1u) << page;
      std::vector<std::map<std::string, std::string>> const& requests = asked.pages.at(page);
      EXPECT_EQ(requests.size(), page > 1 && page - 1 == c.covers.front() ? 2u : 1u) << page;
      std::map<std::string, std::string> request = requests.back();
      EXPECT_EQ(request["Duplex"], "false") << page;
      EXPECT_EQ(request.count("PageSize"), 0u) << page;
    }
    for (unsigned page : c.own) {
      ASSERT_EQ(asked.pages.count(page), 1u) << page;
      std::map<std::string, std::string> request = asked.pages.at(page).at(0);
      EXPECT_EQ(request["Duplex"], "true") << page;
      EXPECT_EQ(request["PageSize"], "[612 792]") << page;
    }
    for (std::string const* stream : {&covered, &plain}) {
      std::optional<std::string> const pgm = RunTool(
          {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72", "-sOutputFile=-", "-"}, {}, *stream);
      ASSERT_TRUE(pgm.has_value()) << "Ghostscript takes the job";
      EXPECT_EQ(ReadPages(*pgm).size(), c.pages);
    }
  }
}

// job show lists a job ticket's lines without the values of its secrets (passcodes, passwords),
// which the stream carries for the device alone: a crafted stream of each language.
TEST_F(JobPrintStream, JobShowHidesTheSecretsOfAJobTicket) {
  struct Case {
    char const* what;
    std::string stream;
  } const cases[] = {
      {"PJL", "\x1b%-12345X@PJL JOB\r\n@PJL ZVTK <jotf>\r\n@PJL ZVTK \t<job-template-attributes>\r\n"
              "@PJL ZVTK \t\t<job-password syntax=\"octetString\">4711</job-password>\r\n"
              "@PJL ZVTK \t\t<job-accounting-user-passcode syntax=\"text\">90210</job-accounting-user-passcode>\r\n"
              "@PJL ZVTK \t\t<copies syntax=\"integer\">2</copies>\r\n"
              "@PJL ZVTK \t</job-template-attributes>\r\n@PJL ZVTK </jotf>\r\n@PJL ENTER LANGUAGE=PCLXL\r\n"},
      {"PostScript", "%!PS\n%TLMbegin: 001.0300\n%TLM <jotf>\n%TLM <job-password syntax=\"octetString\">4711</job-password>\n"
                     "%TLM <job-billing-passcode>90210</job-billing-passcode>\n%TLM <copies>2</copies>\n%TLM </jotf>\n"
                     "%TLMend\n%%EOF\n"},
  };
  TlmhostRun const printed = Tlmhost({"job", "print", kPrinter, "--pages", "1"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  std::string const job = PrintedJob(printed.out);
  char name[32];
  std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job)));
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name, std::ios::binary | std::ios::trunc)
        << c.stream;
    TlmhostRun const shown = Tlmhost({"job", "show", kPrinter, job});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.find("4711"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("90210"), std::string::npos) << shown.out;
    std::vector<std::string> const lines = Lines(shown.out);
    auto const hidden = std::count_if(lines.begin(), lines.end(), [](std::string const& line) {
      return line.rfind("ticket\t", 0) == 0 && line.find(">(hidden)</") != std::string::npos;
    });
    EXPECT_EQ(hidden, 2) << shown.out;
    EXPECT_NE(shown.out.find("<copies"), std::string::npos) << "the other settings are shown";
  }
}


// DEVMODEs an application may hand a job, crafted or damaged in their driver's part: the job is
// printed or refused with a message, never a crash or a hang, and any job ticket it carries is
// a whole document.
TEST_F(JobPrintStream, AJobOfACraftedDevmodeCarriesAWholeTicketOrNone) {
  fs::path const good = m_root.Path() / "good.devmode";
  ASSERT_EQ(Tlmhost({"devmode", "show", kPrinter, "--out", good.string()}).exitCode, 0);
  std::string const bytes = ReadWholeFile(good);
  ASSERT_GT(bytes.size(), sizeof(DEVMODEW) + 64);
  struct Case {
    char const* what;
    std::string devmode;
  };
  std::vector<Case> cases;
  auto changed = [&](char const* what, auto change) {
    std::string devmode = bytes;
    change(devmode);
    cases.push_back({what, devmode});
  };
  changed("the driver's part cut in half", [](std::string& d) { d.resize(sizeof(DEVMODEW) + (d.size() - sizeof(DEVMODEW)) / 2); });
  changed("the driver's part zeroed", [](std::string& d) { std::fill(d.begin() + sizeof(DEVMODEW), d.end(), '\0'); });
  changed("the driver's part inverted", [](std::string& d) {
    for (std::size_t i = sizeof(DEVMODEW); i < d.size(); ++i) d[i] = static_cast<char>(~d[i]);
  });
  changed("every 7th byte of the driver's part changed", [](std::string& d) {
    for (std::size_t i = sizeof(DEVMODEW); i < d.size(); i += 7) d[i] = static_cast<char>(d[i] ^ 0x5a);
  });
  changed("a driver's part claimed larger than given", [](std::string& d) {
    WORD extra = 0xFFF0;
    std::memcpy(d.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, sizeof extra);
  });
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path const file = m_root.Path() / "crafted.devmode";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.devmode;
    TlmhostRun const printed = Tlmhost({"job", "print", kPrinter, "--pages", "1", "--devmode", file.string()});
    if (printed.exitCode != 0) {
      EXPECT_EQ(printed.exitCode, 1) << printed.err;
      EXPECT_EQ(printed.err.rfind("tlmhost job: ", 0), 0u) << printed.err;
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(PrintedJob(printed.out))));
    TicketInStream const ticket = TicketOf(ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name), "pclxl");
    if (ticket.lines.empty()) continue;
    std::string document;
    for (std::string const& line : ticket.lines) document += line + "\n";
    EXPECT_TRUE(RunTool({"xmllint", "--nonet", "--noout", "-"}, {}, document).has_value()) << document;
  }
}


// The XPS print path's job carries the job ticket of the settings it is printed with: the
// application's ticket's two sides, else the printer's own one side.
TEST_F(JobPrintStream, AnXpsPathJobCarriesTheJobTicketOfItsSettings) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Xps", "--model", kPrinter}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", "Xps", "xBaseDriverCaps", "2804000000000000", "--type", "REG_BINARY", "--key",
                     "PrinterDriverData"})
                .exitCode,
            0);
  std::string const ticket = (m_root.Path() / "two-sided.xml").string();
  ASSERT_EQ(Tlmhost({"devmode", "settings", "Xps", "sides=two-sided-long-edge", "--default"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"ticket", "snapshot", "Xps", ticket}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "settings", "Xps", "sides=one-sided", "--default"}).exitCode, 0);
  for (bool withTicket : {true, false}) {
    SCOPED_TRACE(withTicket ? "with the ticket" : "without a ticket");
    std::vector<std::string> args = {"job", "print", "Xps", "--xps", "--pages", "2"};
    if (withTicket) args.insert(args.end(), {"--ticket", ticket});
    TlmhostRun const printed = Tlmhost(args);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(PrintedJob(printed.out))));
    TicketInStream const found = TicketOf(ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name), "pclxl");
    ASSERT_FALSE(found.lines.empty()) << "the stream carries a job ticket";
    std::string document;
    for (std::string const& line : found.lines) document += line + "\n";
    EXPECT_EQ(XPath(document, "string(/jotf/job-template-attributes/sides)"),
              withTicket ? "two-sided-long-edge" : "one-sided")
        << document;
  }
}

// An insert (a sheet of the job's own media types after a page) is offered by every sample
// model, stands through the driver's merges into the DEVMODE the printer keeps (read back by the
// python DEVMODE reader) and reaches the printed job's ticket (read by xmllint); the job printed
// before the insert carries none.
TEST_F(JobPrintStream, AnInsertReachesTheKeptDevmodeAndTheJobTicketOfEverySampleModel) {
#if defined(__SANITIZE_THREAD__)
  // It starts no threads of its own, only tlmhost runs, one model after another; its outcomes
  // are the other builds' to check, and its runs outlast the test's limit under ThreadSanitizer.
  GTEST_SKIP() << "every sample model's runs are checked in the builds without ThreadSanitizer";
#endif
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  if (!RunTool({"cabextract", "--version"})) GTEST_SKIP() << "cabextract is needed for this test";
  std::vector<SampleModel> const models = SampleModels();
  ASSERT_FALSE(models.empty());
  int added = 0;
  for (SampleModel const& sample : models) {
    SCOPED_TRACE(sample.model + " (" + sample.language + ")");
    std::string const printer = "I" + std::to_string(++added);
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", sample.model}).exitCode, 0);
    auto ticketOf = [&](std::string const& devmode) {
      TlmhostRun const printed = Tlmhost({"job", "print", printer, "--pages", "4", "--devmode", devmode});
      EXPECT_EQ(printed.exitCode, 0) << printed.err;
      std::string const job = PrintedJob(printed.out);
      char name[32];
      std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(job.empty() ? "0" : job)));
      std::string document;
      for (std::string const& line :
           TicketOf(ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name), sample.language).lines)
        document += line + "\n";
      return document;
    };
    fs::path const before = m_root.Path() / (printer + " before.devmode");
    ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--out", before.string()}).exitCode, 0);
    std::string const plain = ticketOf(before.string());
    EXPECT_EQ(XPath(plain, "count(/jotf/job-template-attributes/insert-sheet)"), "0") << plain;

    fs::path const state = m_root.Path() / (printer + " insert.state");
    TlmhostRun const saved = Tlmhost({"model", "special-pages", "insert", "add", printer, "2",
                                      "media-col/media-type=cardstock", "--save-state", state.string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    TlmhostRun const set = Tlmhost({"devmode", "settings", printer, "--from-state", state.string()});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    fs::path const kept = m_root.Path() / (printer + " kept.devmode");
    ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--user", "--out", kept.string()}).exitCode, 0);
    // The reader names the list's items by the dictionary's item names: "value" for the insert,
    // "value" again for its placements.
    std::optional<std::string> const read =
        RunTool({"python3", TLM_SOURCE_DIR "/host/tests/DevmodeReader.py", "state", kept.string()});
    ASSERT_TRUE(read.has_value()) << "the python reader failed";
    for (char const* line : {"state\ttlmd-one-or-more-inserts\ttrue", "state\tvalue/0/media-col/media-type\tcardstock",
                             "state\tvalue/0/value/0/insert-after-page-number\t2", "state\tvalue/0/value/0/insert-count\t1"})
      EXPECT_NE(("\n" + *read).find("\n" + std::string(line) + "\n"), std::string::npos) << line << "\n" << *read;

    std::string const document = ticketOf(kept.string());
    std::string const insert = "/jotf/job-template-attributes/insert-sheet/value";
    EXPECT_EQ(XPath(document, "count(" + insert + ")"), "1") << document;
    EXPECT_EQ(XPath(document, "string(" + insert + "/insert-after-page-number)"), "2");
    EXPECT_EQ(XPath(document, "string(" + insert + "/insert-count)"), "1");
    EXPECT_EQ(XPath(document, "string(" + insert + "/media-col/media-type)"), "cardstock");
  }

  // An insert of more placements than the DEVMODE's part holds is named, not taken as kept: the
  // DEVMODE keeps the one insert it had (the state holds it and the new one).
  std::string pages;
  for (int page = 1; page < 8000; page += 2) pages += (pages.empty() ? "" : ",") + std::to_string(page);
  fs::path const large = m_root.Path() / "large insert.state";
  TlmhostRun const saved = Tlmhost({"model", "special-pages", "insert", "add", "I1", pages,
                                    "media-col/media-type=labels", "--save-state", large.string()});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  TlmhostRun const tooMany = Tlmhost({"devmode", "settings", "I1", "--from-state", large.string()});
  EXPECT_EQ(tooMany.exitCode, 3) << tooMany.err;
  EXPECT_EQ(tooMany.err, "tlmhost devmode settings: the DEVMODE the driver kept holds 1 of the 2 inserts asked for\n");
  TlmhostRun const listed = Tlmhost({"model", "special-pages", "list", "I1"});
  EXPECT_EQ(listed.out.find("insert\t1\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("insert\t2\t-\t1\n"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace tlm::testing
