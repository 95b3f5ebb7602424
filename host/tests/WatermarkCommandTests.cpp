// tlmhost watermark: the user's file made with its predefined watermarks, text watermarks added,
// shown and deleted (texts that could forge keys refused, nothing written), and rendered for a
// PostScript, a PCL XL and a PCL printer: drawn by Ghostscript, read back as PCL XL, framed as
// HP-GL/2 in PCL; an output that is a FIFO or a folder refused; BMP pictures added as bitmap
// watermarks (files that are no BMP refused) and rendered as PCL raster and PostScript.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "../../watermark/tests/PclXlReader.h"
#include "SamplePrinterTest.h"
#include "tlmwin/spooler.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;

class WatermarkCommand : public SamplePrinterTest {
 protected:
  // The user's watermark file in the test's root.
  fs::path WatermarkFile() {
    for (auto const& entry : fs::recursive_directory_iterator(m_root.Path()))
      if (entry.path().filename() == "TlmWmV5.ini") return entry.path();
    return {};
  }
  std::string Get(std::string const& section, std::string const& key) {
    auto got = RunTool({"crudini", "--get", WatermarkFile().string(), section, key});
    if (!got) return "<crudini failed>";
    std::string text = *got;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
};

TEST_F(WatermarkCommand, ListAddShowDelete) {
  TlmhostRun list = Tlmhost({"watermark", "list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> const predefined = Lines(list.out);
  ASSERT_EQ(predefined.size(), 3u) << list.out;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(predefined[i].substr(0, 7), std::to_string(i + 1) + "\ttext\t");
    EXPECT_GT(predefined[i].size(), 8u) << "a predefined watermark without its text";
  }
  EXPECT_EQ(Get("General", "NextID"), "4");

  TlmhostRun add = Tlmhost({"watermark", "add-text", "Privé", "--density", "40", "--angle", "30", "--rgb", "10,20,30",
                            "--size", "48", "--font", "Helvetica", "--timestamp", "6"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(add.out, "added watermark 4\n");
  struct {
    char const* key;
    char const* value;
  } const keys[] = {{"Text", "Privé"},        {"Name", "Privé"},     {"Density", "40"},
                    {"FontEscapement", "300"}, {"Red", "10"},         {"Green", "20"},
                    {"Blue", "30"},            {"FontHeight", "48"},  {"FontFaceName", "Helvetica"},
                    {"DateTimeAutoUpdate", "1"}, {"TimeStampFormat", "6"}, {"Version", "4"}};
  TlmhostRun show = Tlmhost({"watermark", "show", "4"});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  std::vector<std::string> const shown = Lines(show.out);
  EXPECT_EQ(shown.front(), "Kind\ttext");
  for (auto const& k : keys) {
    EXPECT_EQ(Get("4", k.key), k.value) << k.key;
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::string(k.key) + "\t" + k.value), shown.end()) << k.key;
  }

  TlmhostRun del = Tlmhost({"watermark", "delete", "2"});
  ASSERT_EQ(del.exitCode, 0) << del.err;
  list = Tlmhost({"watermark", "list"});
  std::vector<std::string> ids;
  for (std::string const& line : Lines(list.out)) ids.push_back(line.substr(0, line.find('\t')));
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "4"}));

  // Refused: nothing on standard output, the file as it was.
  std::string const before = ReadWholeFile(WatermarkFile());
  struct {
    std::vector<std::string> args;
    int exitCode;
  } const refused[] = {
      {{"watermark", "show", "2"}, 1},
      {{"watermark", "delete", "2"}, 1},
      {{"watermark", "add-text", "A\n[5]\nBmpFile=/etc/passwd"}, 1},  // a line end would forge keys
      {{"watermark", "add-text", "A", "--font", "Arial\nBmpFile=x"}, 1},
      {{"watermark", "add-text", std::string(256, 'x')}, 1},
      {{"watermark", "add-text", ""}, 1},
      {{"watermark", "add-text", "A", "--density", "101"}, 2},
      {{"watermark", "add-text", "A", "--rgb", "1,2"}, 2},
      {{"watermark", "add-text", "A", "--timestamp", "8"}, 2},
      {{"watermark", "show", "x"}, 2},
      {{"watermark", "render", kPrinter, "1"}, 2},
  };
  for (auto const& r : refused) {
    TlmhostRun run = Tlmhost(r.args);
    EXPECT_EQ(run.exitCode, r.exitCode) << r.args[1] << " " << (r.args.size() > 2 ? r.args[2] : "");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(ReadWholeFile(WatermarkFile()), before);
}

// Programs adding watermarks at once, the first of them making the file: one set of predefined
// watermarks, every add reported with its own id, and each section one add's keys.
TEST_F(WatermarkCommand, AddsAtOnceKeepEveryWatermark) {
  constexpr int kAdds = 12;
  std::vector<pid_t> pids;
  for (int i = 0; i < kAdds; ++i) {
    std::string const out = (m_root.Path() / ("add" + std::to_string(i) + ".out")).string();
    pids.push_back(StartTlmhost({"watermark", "add-text", "mark " + std::to_string(i), "--density",
                                 std::to_string(i + 1)}, out, out + ".err"));
    ASSERT_GT(pids.back(), 0);
  }
  std::set<std::string> reported;
  for (int i = 0; i < kAdds; ++i) {
    int status = 0;
    while (waitpid(pids[static_cast<std::size_t>(i)], &status, 0) < 0 && errno == EINTR) {
    }
    std::string const out = (m_root.Path() / ("add" + std::to_string(i) + ".out")).string();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(out + ".err");
    reported.insert(ReadWholeFile(out));
  }
  EXPECT_EQ(reported.size(), static_cast<std::size_t>(kAdds)) << "two adds reported one id";
  TlmhostRun const list = Tlmhost({"watermark", "list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(Lines(list.out).size(), static_cast<std::size_t>(3 + kAdds)) << list.out;
  EXPECT_EQ(Get("General", "NextID"), std::to_string(4 + kAdds));
  std::set<std::string> texts;
  for (int id = 4; id < 4 + kAdds; ++id) {
    std::string const section = std::to_string(id), text = Get(section, "Text");
    SCOPED_TRACE(section + " " + text);
    ASSERT_EQ(text.rfind("mark ", 0), 0u);
    texts.insert(text);
    EXPECT_EQ(Get(section, "Name"), text);
    EXPECT_EQ(Get(section, "Density"), std::to_string(std::stoi(text.substr(5)) + 1)) << "another add's density";
  }
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(kAdds));
}

// The sections of an INI file and their keys, read plainly: "[name]" lines and "key=value" lines.
std::map<std::string, std::set<std::string>> SectionKeys(std::string const& text) {
  std::map<std::string, std::set<std::string>> sections;
  std::string current;
  for (std::string line : Lines(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      sections[current];
    } else if (line.find('=') != std::string::npos) {
      sections[current].insert(line.substr(0, line.find('=')));
    }
  }
  return sections;
}

// Adds killed at any moment: the file is always the old or the new one, every watermark section
// whole (a text watermark with all of its keys), and the temporaries of killed writers go with
// the next add.
TEST_F(WatermarkCommand, KilledAddsLeaveEveryWatermarkWhole) {
  ASSERT_EQ(Tlmhost({"watermark", "list"}).exitCode, 0);
  fs::path const file = WatermarkFile();
  std::set<std::string> const textKeys = SectionKeys(ReadWholeFile(file)).at("1");
  ASSERT_EQ(textKeys.size(), 23u);
  auto const start = std::chrono::steady_clock::now();
  ASSERT_EQ(Tlmhost({"watermark", "add-text", "timed"}).exitCode, 0);
  auto const runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(20270103);
  std::uniform_int_distribution<long> delay(0, runTime.count() * 11 / 10);
  for (int i = 0; i < 27; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    pid_t const pid = StartTlmhost({"watermark", "add-text", "killed " + std::to_string(i), "--density", "33"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (auto const& [section, keys] : SectionKeys(ReadWholeFile(file))) {
      if (section == "General") continue;
      EXPECT_EQ(keys, textKeys) << "section " << section << " is not whole";
    }
  }
  TlmhostRun const list = Tlmhost({"watermark", "list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  for (std::string const& line : Lines(list.out)) EXPECT_NE(line.find("\ttext\t"), std::string::npos) << line;
  ASSERT_EQ(Tlmhost({"watermark", "add-text", "after"}).exitCode, 0);
  for (auto const& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), "TlmWmV5.ini") << "left by a killed writer";
}

TEST_F(WatermarkCommand, RendersForThePrintersLanguage) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "add", "Plain"}).exitCode, 0);
  fs::path const dir = m_root.Path() / "out folder";
  fs::create_directories(dir);

  // PostScript, wrapped in the base driver's prolog, puts ink on the page.
  TlmhostRun ps = Tlmhost({"watermark", "render", "PS", "1", (dir / "wm.ps").string()});
  ASSERT_EQ(ps.exitCode, 0) << ps.err;
  EXPECT_EQ(ps.out, "rendered watermark 1 as PostScript\n");
  std::string const fragment = ReadWholeFile(dir / "wm.ps");
  std::string job = ReadWholeFile(fs::path(TLM_SOURCE_DIR) / "host/basedriver/WatermarkProlog.ps");
  // The fragment keeps the page's matrix, which the base driver's page sets to device pixels
  // (y downwards): the same matrix the fragment names.
  int resolution = 0, length = 0;
  ASSERT_EQ(std::sscanf(fragment.c_str() + fragment.find("/WMmatrix ["), "/WMmatrix [72 %d xV 0 0 -72 %*d xV 0 %d]",
                        &resolution, &length),
            2)
      << fragment.substr(0, 600);
  job += "[72 " + std::to_string(resolution) + " div 0 0 -72 " + std::to_string(resolution) + " div 0 " +
         std::to_string(length) + "] concat\n";
  job += fragment + "showpage\n";
  auto pgm = RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r30", "-sPAPERSIZE=letter",
                      "-sOutputFile=-", "-"},
                     {}, job);
  ASSERT_TRUE(pgm.has_value());
  std::size_t const header = pgm->find("\n255\n");
  ASSERT_NE(header, std::string::npos);
  EXPECT_GT(std::count_if(pgm->begin() + static_cast<long>(header + 5), pgm->end(),
                          [](char c) { return static_cast<unsigned char>(c) < 250; }),
            100);

  // PCL XL reads back whole and paints one path.
  TlmhostRun xl = Tlmhost({"watermark", "render", kPrinter, "1", (dir / "wm.pxl").string()});
  ASSERT_EQ(xl.exitCode, 0) << xl.err;
  EXPECT_EQ(xl.out, "rendered watermark 1 as PCL XL\n");
  std::string const pxl = ReadWholeFile(dir / "wm.pxl");
  auto lines = PclXlReader::Read(std::vector<unsigned char>(pxl.begin(), pxl.end()));
  ASSERT_TRUE(lines);
  ASSERT_GT(lines->size(), 10u);
  EXPECT_EQ(lines->front(), "SetClipToPage");
  EXPECT_EQ(lines->back(), "PaintPath");

  // A printer of no known language gets HP-GL/2 framed in PCL.
  TlmhostRun hp = Tlmhost({"watermark", "render", "Plain", "1", (dir / "wm.pcl").string()});
  ASSERT_EQ(hp.exitCode, 0) << hp.err;
  std::string const pcl = ReadWholeFile(dir / "wm.pcl");
  EXPECT_EQ(pcl.substr(0, 4), "\x1b%1B");
  EXPECT_EQ(pcl.substr(pcl.size() - 4), "\x1b%0A");

  // A landscape DEVMODE file swaps the page the fragment clips to.
  ASSERT_EQ(Tlmhost({"devmode", "show", "PS", "--out", (dir / "dm.bin").string()}).exitCode, 0);
  std::string devmode = ReadWholeFile(dir / "dm.bin");
  ASSERT_GE(devmode.size(), sizeof(DEVMODEW));
  short const landscape = DMORIENT_LANDSCAPE;
  std::memcpy(devmode.data() + offsetof(DEVMODEW, dmOrientation), &landscape, sizeof landscape);
  std::ofstream(dir / "landscape.bin", std::ios::binary) << devmode;
  TlmhostRun turned = Tlmhost({"watermark", "render", "PS", "1", (dir / "wide.ps").string(), "--devmode",
                               (dir / "landscape.bin").string()});
  ASSERT_EQ(turned.exitCode, 0) << turned.err;
  auto clip = [](std::string const& text) {
    std::size_t const at = text.find("pop 0 0 ");
    unsigned w = 0, h = 0;
    if (at != std::string::npos) std::sscanf(text.c_str() + at, "pop 0 0 %u %u", &w, &h);
    return std::pair<unsigned, unsigned>(w, h);
  };
  auto const portrait = clip(fragment), wide = clip(ReadWholeFile(dir / "wide.ps"));
  EXPECT_LT(portrait.first, portrait.second);
  EXPECT_EQ(wide, std::make_pair(portrait.second, portrait.first));

  // Outputs that are no regular file are refused before anything is drawn.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (fs::path const& target : {dir / "fifo", dir}) {
    TlmhostRun bad = Tlmhost({"watermark", "render", "PS", "1", target.string()});
    EXPECT_EQ(bad.exitCode, 1) << target;
    EXPECT_EQ(bad.out, "");
  }
}

TEST_F(WatermarkCommand, AddsABmpPictureAndRendersIt) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "add", "Plain"}).exitCode, 0);
  fs::path const dir = m_root.Path() / "pictures folder";
  fs::create_directories(dir);
  fs::path const picture = dir / "logo one.bmp";
  // An 8 x 8 black 24-bit BMP at 72 dpi, written by an independent writer.
  ASSERT_TRUE(RunTool({"python3", "-c",
                       "import struct,sys\n"
                       "rows=b'\\0'*24*8\n"
                       "info=struct.pack('<IiiHHIIiiII',40,8,8,1,24,0,len(rows),2835,2835,0,0)\n"
                       "open(sys.argv[1],'wb').write(b'BM'+struct.pack('<IHHI',54+len(rows),0,0,54)+info+rows)\n",
                       picture.string()}));
  ASSERT_EQ(Tlmhost({"watermark", "list"}).exitCode, 0);  // the file with its predefined watermarks

  std::string const before = ReadWholeFile(WatermarkFile());
  fs::path const notBmp = dir / "notes.txt";
  std::ofstream(notBmp) << "BM but not a picture\n";
  ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  struct {
    std::vector<std::string> args;
    int exitCode;
  } const refused[] = {
      {{"watermark", "add-bitmap", notBmp.string()}, 1},
      {{"watermark", "add-bitmap", (dir / "missing.bmp").string()}, 1},
      {{"watermark", "add-bitmap", dir.string()}, 1},
      {{"watermark", "add-bitmap", (dir / "fifo.bmp").string()}, 1},
      {{"watermark", "add-bitmap", picture.string(), "--scale", "0"}, 2},
      {{"watermark", "add-bitmap", picture.string(), "--scale", "1001"}, 2},
      {{"watermark", "add-bitmap", picture.string(), "--density", "101"}, 2},
      {{"watermark", "add-bitmap"}, 2},
  };
  for (auto const& r : refused) {
    TlmhostRun run = Tlmhost(r.args);
    EXPECT_EQ(run.exitCode, r.exitCode) << (r.args.size() > 2 ? r.args[2] : "");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(ReadWholeFile(WatermarkFile()), before) << "nothing stored for a refused picture";

  TlmhostRun add = Tlmhost({"watermark", "add-bitmap", picture.string(), "--scale", "150", "--density", "40"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(add.out, "added watermark 4\n");
  EXPECT_EQ(Get("4", "Scale"), "150");
  EXPECT_EQ(Get("4", "Density"), "40");
  EXPECT_EQ(Get("4", "Name"), "logo one.bmp");
  std::string const stored = Get("4", "BmpFile");
  EXPECT_EQ(stored.substr(stored.size() - std::string("\\logo one.bmp").size()), "\\logo one.bmp") << stored;
  EXPECT_EQ(Get("4", "Text"), "<crudini failed>") << "a bitmap section has no text";
  std::vector<std::string> const listed = Lines(Tlmhost({"watermark", "list"}).out);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "4\tbitmap\tlogo one.bmp"), listed.end());

  TlmhostRun pcl = Tlmhost({"watermark", "render", "Plain", "4", (dir / "wm.pcl").string()});
  ASSERT_EQ(pcl.exitCode, 0) << pcl.err;
  EXPECT_EQ(pcl.out, "rendered watermark 4 as PCL raster\n");
  std::string const raster = ReadWholeFile(dir / "wm.pcl");
  EXPECT_NE(raster.find("\x1b*r1A"), std::string::npos);
  ASSERT_GE(raster.size(), 4u);
  EXPECT_EQ(raster.substr(raster.size() - 4), "\x1b*rC");

  TlmhostRun ps = Tlmhost({"watermark", "render", "PS", "4", (dir / "wm.ps").string()});
  ASSERT_EQ(ps.exitCode, 0) << ps.err;
  EXPECT_NE(ReadWholeFile(dir / "wm.ps").find("%%Begin Talmo Bitmap Watermark Definition"), std::string::npos);

  // A picture that went away since it was added is reported, nothing written.
  fs::remove(picture);
  TlmhostRun gone = Tlmhost({"watermark", "render", "Plain", "4", (dir / "gone.pcl").string()});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_NE(gone.err.find("picture"), std::string::npos) << gone.err;
  EXPECT_FALSE(fs::exists(dir / "gone.pcl"));

  // A PNG and a GIF are pictures too.
  for (char const* kind : {"png", "gif"}) {
    fs::path const other = dir / (std::string("logo.") + kind);
    ASSERT_TRUE(RunTool({"python3", std::string(TLM_SOURCE_DIR) + "/watermark/tests/picture_writer.py", kind, other.string()}));
    TlmhostRun added = Tlmhost({"watermark", "add-bitmap", other.string()});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    int const id = std::atoi(added.out.c_str() + std::string("added watermark ").size());
    TlmhostRun drawn = Tlmhost({"watermark", "render", "Plain", std::to_string(id), (dir / "other.pcl").string()});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
  }
}

// The job-start macro made on the printer's own context: the block's header and parts per
// language, what the context's rendering side was sent (item 11, the marker macro unless the
// language is PostScript), and bad targets and flags refused with nothing written.
// The peak memory (kilobytes of resident set) of one tlmhost run, which must succeed.
long PeakKilobytes(std::vector<std::string> const& args, std::filesystem::path const& dir) {
  std::string const out = (dir / "peak.out").string();
  pid_t const pid = StartTlmhost(args, out, out + ".err");
  EXPECT_GT(pid, 0);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(out + ".err");
  return usage.ru_maxrss;
}

// A large picture is taken by its header, not decoded to be checked: adding a white PNG of
// 6000 x 6000 pixels (144 MB decoded, 120 KB on disk) costs about what adding a tiny one costs.
TEST_F(WatermarkCommand, AddsALargePictureByItsHeaderWithoutDecodingIt) {
  fs::path const dir = m_root.Path() / "pictures";
  fs::create_directories(dir);
  std::string const writer = std::string(TLM_SOURCE_DIR) + "/watermark/tests/picture_writer.py";
  ASSERT_TRUE(RunTool({"python3", writer, "png", (dir / "small.png").string()}));
  ASSERT_TRUE(RunTool({"python3", writer, "pngwhite", (dir / "large.png").string(), "6000"}));
  ASSERT_EQ(Tlmhost({"watermark", "list"}).exitCode, 0);
  long const small = PeakKilobytes({"watermark", "add-bitmap", (dir / "small.png").string()}, dir);
  long const large = PeakKilobytes({"watermark", "add-bitmap", (dir / "large.png").string()}, dir);
  EXPECT_LT(large - small, 40 * 1024) << "kilobytes more for the large picture";
  TlmhostRun const list = Tlmhost({"watermark", "list"});
  EXPECT_NE(list.out.find("large.png"), std::string::npos) << list.out;
}

// A render holds one decoded copy of a large picture: the picture is lightened where it was
// loaded and handed to the writer as it is. Rendering a white PNG of 6000 x 6000 pixels (144 MB
// as the decoder holds it, 108 MB as a 24-bit DIB) for a PCL XL and a PostScript printer costs
// less than twice the decoded picture beyond what a tiny picture's render costs; the load itself
// holds the decoder's bitmap and the DIB for a moment.
TEST_F(WatermarkCommand, RendersALargePictureHoldingOneDecodedCopy) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer's shadow of every byte touched is resident too, several times the picture.
  GTEST_SKIP() << "the resident set measures the sanitizer's shadow under ThreadSanitizer";
#endif
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  fs::path const dir = m_root.Path() / "pictures";
  fs::create_directories(dir);
  std::string const writer = std::string(TLM_SOURCE_DIR) + "/watermark/tests/picture_writer.py";
  ASSERT_TRUE(RunTool({"python3", writer, "png", (dir / "small.png").string()}));
  ASSERT_TRUE(RunTool({"python3", writer, "pngwhite", (dir / "large.png").string(), "6000"}));
  ASSERT_EQ(Tlmhost({"watermark", "add-bitmap", (dir / "small.png").string(), "--scale", "1000"}).exitCode, 0);  // 4
  ASSERT_EQ(Tlmhost({"watermark", "add-bitmap", (dir / "large.png").string(), "--scale", "1"}).exitCode, 0);    // 5
  long const decoded = 6000L * 6000 * 4 / 1024;
  for (char const* printer : {kPrinter, "PS"}) {
    SCOPED_TRACE(printer);
    long const small = PeakKilobytes({"watermark", "render", printer, "4", (dir / "small.out").string()}, dir);
    long const large = PeakKilobytes({"watermark", "render", printer, "5", (dir / "large.out").string()}, dir);
    std::cout << printer << ": small " << small << " kB, large " << large << " kB, decoded " << decoded << " kB\n";
    EXPECT_LT(large - small, 2 * decoded) << "kilobytes more for the large picture";
  }
}

TEST_F(WatermarkCommand, WritesTheJobStartMacroMadeOnThePrintersContext) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "add", "Plain"}).exitCode, 0);
  fs::path const dir = m_root.Path() / "macro folder";
  fs::create_directories(dir);
  std::string const esc = "\x1b";
  struct Case {
    char const* printer;
    char const* language;
    std::string invocation, removal;
    bool marker;
  } const cases[] = {
      {"PS", "PostScript", "DoWatermark_23456\n", "", false},
      {"Plain", "PCL", esc + "&f23456Y" + esc + "&f3X", esc + "&f23456Y" + esc + "&f8X", true},
      {kPrinter, "PCL XL", "", "", true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.printer);
    fs::path const out = dir / (std::string(c.language) + " macro.bin");
    TlmhostRun run = Tlmhost({"watermark", "macro", c.printer, "1", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> const lines = Lines(run.out);
    ASSERT_GE(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0].rfind(std::string("macro of watermark 1 for ") + c.language + ": ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[4], "rendering side: item 11\t1");
    ASSERT_EQ(lines.size(), c.marker ? 6u : 5u) << run.out;
    if (c.marker) {
      EXPECT_EQ(lines[5], "rendering side: macro\tEnDTlMWaTeRmArK\tBeGiNTlMWaTeRmArK");
    }

    std::string const block = ReadWholeFile(out);
    ASSERT_GE(block.size(), 32u);
    auto word = [&](std::size_t at) {
      std::uint32_t value = 0;
      std::memcpy(&value, block.data() + at, 4);
      return value;
    };
    EXPECT_EQ(word(0), block.size());
    EXPECT_EQ(word(4), c.language == std::string("PostScript") ? 0x804u : 0x800u) << "the watermark flags";
    EXPECT_EQ(lines[1], "invocation\t" + std::to_string(word(8)) + "\t" + std::to_string(word(12)));
    EXPECT_EQ(lines[3], "definition\t" + std::to_string(word(24)) + "\t" + std::to_string(word(28)));
    EXPECT_EQ(word(8), 32u);
    EXPECT_EQ(32u + word(12) + word(20) + word(28), block.size());
    std::string const invocation = block.substr(word(8), word(12));
    if (!c.invocation.empty()) {
      EXPECT_EQ(invocation, c.invocation);
    }
    EXPECT_EQ(block.substr(word(16), word(20)), c.removal);
    if (c.language == std::string("PCL XL")) {
      auto read = PclXlReader::Read(std::vector<unsigned char>(invocation.begin(), invocation.end()));
      ASSERT_TRUE(read);
      EXPECT_EQ(read->front(), "PushGS");
    }
  }

  // Targets that are no regular file, a missing watermark and bad flags: nothing written.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct {
    std::vector<std::string> args;
    int exitCode;
  } const refused[] = {
      {{"watermark", "macro", "PS", "1", (dir / "fifo").string()}, 1},
      {{"watermark", "macro", "PS", "1", dir.string()}, 1},
      {{"watermark", "macro", "PS", "77", (dir / "none.bin").string()}, 1},
      {{"watermark", "macro", "No Such Printer", "1", (dir / "none.bin").string()}, 1},
      {{"watermark", "macro", "PS", "1", (dir / "none.bin").string(), "--flags", "0x1FFFFFFFF"}, 2},
      {{"watermark", "macro", "PS", "1", (dir / "none.bin").string(), "--flags", "-4"}, 2},
      {{"watermark", "macro", "PS", "1"}, 2},
  };
  for (auto const& r : refused) {
    TlmhostRun run = Tlmhost(r.args);
    EXPECT_EQ(run.exitCode, r.exitCode) << r.args[2] << " " << r.args.back();
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(dir / "none.bin"));
}

// The PCL XL stream header names the language levels of the printer's product data, high
// then low, as a PCL XL reader takes them from the stream's opening line.
TEST_F(WatermarkCommand, ThePclXlStreamHeaderNamesTheModelsLanguageLevels) {
  ASSERT_EQ(Tlmhost({"printer", "add", "M33", "--model", "Talmo Model 33"}).exitCode, 0);
  fs::path const out = m_root.Path() / "m33.bin";
  TlmhostRun const run = Tlmhost({"watermark", "macro", "M33", "1", out.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(Lines(run.out).at(0).rfind("macro of watermark 1 for PCL XL: ", 0), 0u) << run.out;
  std::string const block = ReadWholeFile(out);
  std::size_t const at = block.find(") HP-PCL XL;");
  ASSERT_NE(at, std::string::npos);
  std::string const line = block.substr(at, block.find('\n', at) - at);
  EXPECT_EQ(line.substr(0, line.find(";Comment ")), ") HP-PCL XL;3.0;2.0") << line;
}

// The paper a macro is drawn for: the DEVMODE's own width and length, else the driver's paper
// record of its paper number, else of its form name, else Letter or A4 by the paper preference.
TEST_F(WatermarkCommand, TheMacrosPaperComesFromTheDriversPaperRecords) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"form", "add", "Talmo Banner", "100", "600"}).exitCode, 0);
  fs::path const dir = m_root.Path() / "paper folder";
  fs::create_directories(dir);
  ASSERT_EQ(Tlmhost({"devmode", "show", "PS", "--out", (dir / "dm.bin").string()}).exitCode, 0);
  std::string const base = ReadWholeFile(dir / "dm.bin");
  ASSERT_GE(base.size(), sizeof(DEVMODEW));
  struct Case {
    char const* what;
    bool sizesSet;
    short paperSize;
    std::u16string formName;
    int length;  // tenths of a millimetre
  } const cases[] = {
      {"the DEVMODE's own sizes", true, 9, u"A4", 2000},
      {"paper number 9", false, 9, u"Letter", 2970},
      {"paper number 1", false, 1, u"A4", 2794},
      {"no such number: the form name", false, 30000, u"Talmo Banner", 6000},
      {"neither: Letter for the United States", false, 30000, u"No Such Form", 2794},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string devmode = base;
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmFields = (dm->dmFields | DM_PAPERSIZE) & ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
    if (c.sizesSet) {
      dm->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
      dm->dmPaperWidth = 1000;
      dm->dmPaperLength = 2000;
    }
    dm->dmPaperSize = c.paperSize;
    std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), u'\0');
    c.formName.copy(dm->dmFormName, CCHFORMNAME - 1);
    std::ofstream(dir / "case.bin", std::ios::binary | std::ios::trunc) << devmode;
    TlmhostRun run = Tlmhost({"watermark", "macro", "PS", "1", (dir / "m.bin").string(), "--devmode",
                              (dir / "case.bin").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string const block = ReadWholeFile(dir / "m.bin");
    std::size_t const at = block.find("/WMmatrix [");
    ASSERT_NE(at, std::string::npos);
    int resolution = 0, length = 0;
    ASSERT_EQ(std::sscanf(block.c_str() + at, "/WMmatrix [72 %d xV 0 0 -72 %*d xV 0 %d]", &resolution, &length), 2);
    EXPECT_EQ(resolution, 600);
    EXPECT_NEAR(length, c.length * 72 / 254.0, 1) << "the page length in points";
  }
}

}  // namespace
}  // namespace tlm::testing
