// The watermark macro made on a printer's own device context: what the rendering side of that
// context is sent (the skip item, the marker macro), the halftone matrix's sizes reaching the
// dither, the paper it is drawn for, and the temporary file left nowhere.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "Pcl5RasterReader.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UTF8Ini.h"
#include "WatermarkMacroGenerator.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/ui.h"
#include "tlmwin/windows.h"

namespace {

constexpr char16_t kPrinter[] = u"Macro Test";
constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
constexpr char16_t kImage[] = u"C:\\wm\\gray picture.bmp";
constexpr int kWidth = 48, kHeight = 16;

// A 24-bit BMP of kWidth x kHeight pixels, all of gray 128, at 10000 pixels a metre (at 254 dpi
// an image pixel is a device pixel), from an independent writer.
constexpr char kGrayWriter[] = R"PY(
import struct, sys
w, h = int(sys.argv[2]), int(sys.argv[3])
stride = (24 * w + 31) // 32 * 4
rows = (b'\x80' * 3 * w + b'\x00' * (stride - 3 * w)) * h
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(rows), 10000, 10000, 0, 0)
open(sys.argv[1], 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(rows), 0, 0, 54) + info + rows)
)PY";

struct MacroGenerator : ::testing::Test {
  MacroGenerator() {
    std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm"));
    EXPECT_TRUE(tlm::testing::RunTool({"python3", "-c", kGrayWriter, tlm::platform::MapPath(kImage).string(),
                                       std::to_string(kWidth), std::to_string(kHeight)}));
    UTF8Ini ini;
    ini.WritePrivateProfileStringW(u"General", u"NextID", u"3", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Version", u"4", kFile);
    ini.WritePrivateProfileStringW(u"1", u"BmpFile", kImage, kFile);
    ini.WritePrivateProfileStringW(u"1", u"Scale", u"100", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Density", u"100", kFile);
    ini.WritePrivateProfileStringW(u"2", u"Version", u"4", kFile);
    ini.WritePrivateProfileStringW(u"2", u"Text", u"DRAFT", kFile);
  }
  // A monochrome Letter DEVMODE at 254 dpi.
  static DEVMODEW Devmode() {
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_ORIENTATION;
    dm.dmPaperWidth = 2159;
    dm.dmPaperLength = 2794;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPrintQuality = dm.dmYResolution = 254;
    dm.dmColor = DMCOLOR_MONOCHROME;
    return dm;
  }
  // The temporary files the generator may have left.
  static std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(tlm::platform::MapPath(folder), ec))
      if (entry.path().filename().string().rfind("XWM", 0) == 0) names.push_back(entry.path().filename().string());
    return names;
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer{kPrinter, u"Macro Test Driver"};
};

// The black cells of the 12 x 8 test matrix: an uneven pattern, so that a matrix read with
// other sizes (or another matrix) shows in the rows.
bool BlackCell(int x, int y) { return (x * x + 3 * y) % 7 == 0; }

// The monochrome PCL rows follow the job's matrix with its own sizes: pixel (x, y) of the gray
// image is black exactly where cell (x mod 12, y mod 8) is 255.
TEST_F(MacroGenerator, MonochromePclRowsFollowTheMatrixWithItsSizes) {
  std::vector<unsigned char> cells(12 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) cells[static_cast<std::size_t>(y * 12 + x)] = BlackCell(x, y) ? 255 : 0;
  DEVMODEW const dm = Devmode();
  PDLMACRO* macro = Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 1, 100, 0x800, 0x80,
                                       ByteBuffer(cells.data(), static_cast<DWORD>(cells.size())), nullptr, FALSE, 12, 8);
  ASSERT_NE(macro, nullptr);
  WatermarkMacroParts const parts = WatermarkMacroPartsOf(macro);
  Gen5xGenerateWmPDLCleanup(macro);
  auto rows = tlm::testing::Pcl5RasterReader::Read(parts.definition, (kWidth + 7) / 8);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), static_cast<std::size_t>(kHeight));
  for (int y = 0; y < kHeight; ++y) {
    std::string seen, expected;
    for (int x = 0; x < kWidth; ++x) {
      seen += ((*rows)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1 ? '#' : '.';
      expected += BlackCell(x % 12, y % 8) ? '#' : '.';
    }
    EXPECT_EQ(seen, expected) << "row " << y;
  }
}

// A matrix shorter than its sizes is not used: the rows are those of no matrix at all.
TEST_F(MacroGenerator, AMatrixShorterThanItsSizesIsNotUsed) {
  DEVMODEW const dm = Devmode();
  auto definition = [&](ByteBuffer halftone, int x, int y) {
    PDLMACRO* macro = Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 1, 100, 0x800, 0x80, std::move(halftone),
                                         nullptr, FALSE, x, y);
    std::string text = macro ? WatermarkMacroPartsOf(macro).definition : "no macro";
    Gen5xGenerateWmPDLCleanup(macro);
    return text;
  };
  std::string const none = definition(ByteBuffer(), 16, 16);
  EXPECT_EQ(definition(ByteBuffer(95, 255), 12, 8), none);
  EXPECT_EQ(definition(ByteBuffer(96, 0), 16, 16), none) << "96 bytes named 16 x 16";
  EXPECT_NE(definition(ByteBuffer(96, 0), 12, 8), none);
}

// What the printer's own context is sent: item 11 (skip the job-start work) always, the marker
// macro unless the language is PostScript; the macro carries the watermark flags; no "XWM" file
// is left, drawn or not.
TEST_F(MacroGenerator, TheContextIsToldToSkipItsJobStartAndMarked) {
  struct Case {
    char const* what;
    int id;
    DWORD flags, language;
    bool made, marker;
  } const cases[] = {
      {"PCL bitmap", 1, 0x800, 0x80, true, true},
      {"PostScript bitmap", 1, 0x804, 0x200, true, false},
      {"PCL XL bitmap", 1, 0x800, 0x40, true, true},
      {"PostScript text", 2, 0x804, 0x200, true, false},
      {"PCL XL text", 2, 0x800, 0x40, true, true},
      {"a missing watermark: nothing drawn", 9, 0x800, 0x80, false, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    auto const before = tlm::platform::RecordedClosedPrinterDcs().size();
    DEVMODEW const dm = Devmode();
    PDLMACRO* macro = Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, c.id, 100, c.flags, c.language, ByteBuffer(),
                                         nullptr, FALSE);
    EXPECT_EQ(macro != nullptr, c.made);
    if (macro) {
      EXPECT_EQ(macro->dwFlags, c.flags);
    }
    Gen5xGenerateWmPDLCleanup(macro);
    auto const closed = tlm::platform::RecordedClosedPrinterDcs();
    ASSERT_FALSE(closed.empty());
    EXPECT_TRUE(closed.size() > before || before == 16) << "the context was deleted";
    auto const& last = closed.back();
    EXPECT_EQ(last.printer, kPrinter);
    ASSERT_EQ(last.items.count(11), 1u);
    EXPECT_EQ(last.items.at(11), (std::vector<BYTE>{1, 0, 0, 0}));
    ASSERT_EQ(last.macros.size(), c.marker ? 1u : 0u);
    if (c.marker) {
      PDLMACRO const* marker = reinterpret_cast<PDLMACRO const*>(last.macros[0].data());
      ASSERT_GE(last.macros[0].size(), sizeof(PDLMACRO));
      EXPECT_EQ(marker->dwFlags, 32u);
      WatermarkMacroParts const parts = WatermarkMacroPartsOf(marker);
      EXPECT_EQ(parts.invocation, "EnDTlMWaTeRmArK");
      EXPECT_EQ(parts.removal, "");
      EXPECT_EQ(parts.definition, "BeGiNTlMWaTeRmArK");
    }
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
  }
}

TEST_F(MacroGenerator, NothingIsMadeWithoutItsInputs) {
  DEVMODEW const dm = Devmode();
  auto made = [&](DEVMODEW const* devmode, LPCWSTR printerName, LPCWSTR path, int id) {
    PDLMACRO* macro = Gen5xGenerateWmPDL(nullptr, devmode, printerName, path, id, 100, 0x800, 0x80, ByteBuffer(),
                                         nullptr, FALSE);
    Gen5xGenerateWmPDLCleanup(macro);
    return macro != nullptr;
  };
  EXPECT_TRUE(made(&dm, kPrinter, kFile, 1));
  EXPECT_FALSE(made(&dm, kPrinter, kFile, 0));
  EXPECT_FALSE(made(nullptr, kPrinter, kFile, 1));
  EXPECT_FALSE(made(&dm, nullptr, kFile, 1));
  EXPECT_FALSE(made(&dm, kPrinter, nullptr, 1));
  EXPECT_FALSE(made(&dm, u"No Such Printer", kFile, 1));
  DEVMODEW bad = dm;
  bad.dmSize = 4;
  EXPECT_FALSE(made(&bad, kPrinter, kFile, 1)) << "a DEVMODE whose size cannot be believed";
  EXPECT_TRUE(Leftovers().empty());
}

// Without width and length, and without a driver paper list, the paper is Letter or A4 by the
// user's paper preference.
TEST_F(MacroGenerator, PaperWithoutSizesFallsBackByThePaperPreference) {
  DEVMODEW dm = Devmode();
  EXPECT_EQ(GetDevmodePaperSize(kPrinter, &dm).cx, 2159);
  dm.dmFields &= ~static_cast<DWORD>(DM_PAPERLENGTH);
  dm.dmPaperSize = 8;  // A3, which no driver list names here
  struct Case {
    char const* lcid;
    LONG cx, cy;
  } const cases[] = {
      {"1033", 2159, 2794},  // United States
      {"1031", 2100, 2970},  // Germany
      {"2057", 2100, 2970},  // United Kingdom
      {"4105", 2159, 2794},  // Canada
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.lcid);
    tlm::platform::HostProfile::Set("locale", "user_lcid", c.lcid);
    SIZE const size = GetDevmodePaperSize(kPrinter, &dm);
    EXPECT_EQ(size.cx, c.cx);
    EXPECT_EQ(size.cy, c.cy);
  }
}

// The drawing's temporary is made private and open in one step and stays open while it is drawn:
// as the temporary folder sees it, the file is made and written without being closed, having its
// mode changed or being cut to nothing first (each such step is a moment in which another program
// could read it or put something else at the name). Made under an open umask, it is still the
// owner's alone.
TEST_F(MacroGenerator, TheDrawingsTemporaryIsMadePrivateAndKeptOpen) {
  WCHAR folder[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  std::filesystem::path const temp = tlm::platform::MapPath(folder);
  std::filesystem::create_directories(temp);
  int const watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, temp.c_str(), IN_ALL_EVENTS), 0);
  mode_t const mask = umask(0);
  DEVMODEW const dm = Devmode();
  PDLMACRO* macro = Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 2, 100, 0x800, 0x40, ByteBuffer(), nullptr, FALSE);
  umask(mask);
  EXPECT_NE(macro, nullptr);
  Gen5xGenerateWmPDLCleanup(macro);
  std::vector<std::uint32_t> events;  // of the XWM file, in order
  alignas(inotify_event) char buffer[1 << 16];
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;)
    for (char* at = buffer; at < buffer + got;) {
      auto const* event = reinterpret_cast<inotify_event const*>(at);
      if (event->len && std::strncmp(event->name, "XWM", 3) == 0) events.push_back(event->mask);
      at += sizeof(inotify_event) + event->len;
    }
  close(watch);
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.front() & IN_CREATE);
  bool written = false;
  for (std::uint32_t event : events) {
    if (event & IN_MODIFY) written = true;
    if (written) break;
    EXPECT_FALSE(event & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) << "closed before it was drawn: 0x" << std::hex << event;
    EXPECT_FALSE(event & IN_ATTRIB) << "its mode changed after it was made: 0x" << std::hex << event;
  }
  EXPECT_TRUE(written);
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
