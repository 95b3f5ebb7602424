// The print-time watermark work on a printer's device context: the job-data gates, the flag word
// of the job's settings, and the macro sent to the rendering side with the job's halftone matrix
// carried with its own sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "JobDataEscapes.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UTF8Ini.h"
#include "WatermarkJobStart.h"
#include "WatermarkMacroGenerator.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/ui.h"
#include "tlmwin/windows.h"

namespace {

// Name shared by the fixture's TestPrinter and the generator calls, so the macro sent and the
// macro made directly are built for the same printer.
constexpr char16_t kPrinter[] = u"Job Start Desk";
constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
constexpr char16_t kImage[] = u"C:\\wm\\gray.bmp";
// Bits for pdlFlags. The generator takes the same bits as a DWORD, so the literals 0x200 and 0x80
// in later calls are kPostScript and kHpgl2.
constexpr std::uint64_t kPostScript = 0x200, kHpgl2 = 0x80, kPclXl = 0x40;

// A 24-bit BMP of 48 x 16 pixels of gray 127 at 254 dpi, from an independent writer.
constexpr char kGrayWriter[] = R"PY(
import struct, sys
w, h = 48, 16
stride = (24 * w + 31) // 32 * 4
rows = (b'\x7f' * 3 * w + b'\x00' * (stride - 3 * w)) * h
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(rows), 10000, 10000, 0, 0)
open(sys.argv[1], 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(rows), 0, 0, 54) + info + rows)
)PY";

// Builds the settings that both the device context and the direct generator calls receive; a
// difference between the two would change the macro bytes being compared. Paper sizes are in
// tenths of a millimetre, so 2159 x 2794 is 215.9 x 279.4 mm. At 254 dpi one dot is 0.1 mm, which
// makes the sheet 2159 x 2794 dots.
DEVMODEW Devmode() {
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

// Takes ownership of the macro and frees it with the generator's own cleanup once the bytes are
// copied. The copy starts at the structure itself and runs for cbSize bytes, so header fields are
// compared too. A null macro gives an empty vector, which callers must rule out before trusting an
// equality.
std::vector<BYTE> Bytes(PDLMACRO* made) {
  std::unique_ptr<PDLMACRO, PDLMACRO* (*)(PDLMACRO*)> macro(made, Gen5xGenerateWmPDLCleanup);
  if (!macro) return {};
  auto const* bytes = reinterpret_cast<BYTE const*>(macro.get());
  return std::vector<BYTE>(bytes, bytes + macro->cbSize);
}

// Stores two watermarks in the ini file: section 1 is the gray bitmap and section 2 the text
// DRAFT. A test picks one by setting watermarkNumber to 1 or 2. The members root and printer are
// constructed before the constructor body runs, so the paths are mapped and the files written with
// both in place.
struct WatermarkJobStartTest : ::testing::Test {
  WatermarkJobStartTest() {
    std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm"));
    // The ASSERT macros cannot be used in a constructor, so a failed python3 run is recorded here
    // and the test body still runs.
    EXPECT_TRUE(tlm::testing::RunTool({"python3", "-c", kGrayWriter, tlm::platform::MapPath(kImage).string()}));
    UTF8Ini ini;
    ini.WritePrivateProfileStringW(u"General", u"NextID", u"3", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Version", u"4", kFile);
    ini.WritePrivateProfileStringW(u"1", u"BmpFile", kImage, kFile);
    ini.WritePrivateProfileStringW(u"1", u"Scale", u"100", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Density", u"100", kFile);
    ini.WritePrivateProfileStringW(u"2", u"Version", u"4", kFile);
    ini.WritePrivateProfileStringW(u"2", u"Text", u"DRAFT", kFile);
  }
  // The caller owns the returned context and must call DeleteDC. The loops open a new one for
  // every case, so the macro count read back belongs to that case alone.
  HDC Dc(DEVMODEW const& dm) { return CreateDCW(nullptr, kPrinter, nullptr, &dm); }
  // Stores the marker as the four bytes of job item 12, which JobWantsWatermark looks for. A
  // failed assertion leaves just this helper; the calling test carries on.
  static void Mark(HDC dc) {
    DWORD const marker = WatermarkJobStart::kMarker;
    ASSERT_TRUE(EscapeSetJobData(dc, 12, reinterpret_cast<BYTE const*>(&marker), 4));
  }
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer{kPrinter, u"Job Start Driver"};
};

// Two gates are checked: item 12 must hold exactly kMarker, and item 11 must be absent or zero. A
// nonzero item 11 refuses the watermark even on a marked job.
TEST_F(WatermarkJobStartTest, OnlyAMarkedJobWithoutTheSkipItemTakesTheWatermark) {
  struct Case {
    char const* what;
    bool marker;
    DWORD markerValue;
    int skip;  // -1: item 11 absent
    bool wanted;
  } const cases[] = {
      {"no marker", false, 0, -1, false},
      {"another marker value", true, 0x474B5320u, -1, false},
      {"marker, no skip item", true, WatermarkJobStart::kMarker, -1, true},
      {"marker, skip item 0", true, WatermarkJobStart::kMarker, 0, true},
      {"marker, skip item set", true, WatermarkJobStart::kMarker, 1, false},
  };
  for (Case const& c : cases) {
    DEVMODEW const dm = Devmode();
    HDC dc = Dc(dm);
    ASSERT_NE(dc, nullptr);
    if (c.marker) {
      EXPECT_TRUE(EscapeSetJobData(dc, 12, reinterpret_cast<BYTE const*>(&c.markerValue), 4));
    }
    // A value of -1 leaves item 11 unwritten, which keeps "absent" and "present but 0" as separate
    // cases; both are expected to let the watermark through.
    if (c.skip >= 0) {
      DWORD const skip = static_cast<DWORD>(c.skip);
      EXPECT_TRUE(EscapeSetJobData(dc, 11, reinterpret_cast<BYTE const*>(&skip), 4));
    }
    EXPECT_EQ(WatermarkJobStart::JobWantsWatermark(dc), c.wanted) << c.what;
    DeleteDC(dc);
  }
  // A null context counts as a job that wants no watermark.
  EXPECT_FALSE(WatermarkJobStart::JobWantsWatermark(nullptr));
}

// Checks BuildFlags row by row. Several bits depend on two settings together: the fold bit 0x10000
// needs an active layout, the margin bit 0x80000 needs the private list, and the raster bit 0x8 is
// absent for PCL XL.
TEST_F(WatermarkJobStartTest, FlagWordFollowsTheSettings) {
  // Makes a fresh job for each row, so a change in one row cannot reach another. The untouched job
  // gives 0x2 | 0x800 = 0x802, and a row states what its change adds to or takes from that.
  auto with = [](auto change) {
    WatermarkJobSettings job;
    job.pdlFlags = kHpgl2;
    job.orientation = 5010;  // portrait: 0x800
    change(job);
    return job;
  };
  struct Case {
    char const* what;
    WatermarkJobSettings job;
    // Passed as the second argument of BuildFlags: whether the rendering side turns the page
    // itself. It combines with pageRotation 5602 as an exclusive or: either one alone sets
    // 0x40000, both together cancel out and leave 0x802.
    bool rotates;
    DWORD flags;
  };
  // For example, the browser row with PostScript and 4-up expects 0x2 | 0x4 | 0x40 | 0x20000 |
  // 0x800 = 0x20846. The 1-up browser row loses both 0x40 and 0x20000 and ends at 0x806.
  std::vector<Case> const cases = {
      {"blended portrait HP-GL/2", with([](auto&) {}), false, 0x2 | 0x800},
      {"foreground", with([](auto& j) { j.drawMode = 7171; }), false, 0x800},
      {"background", with([](auto& j) { j.drawMode = 7170; }), false, 0x10 | 0x800},
      {"first page only", with([](auto& j) { j.firstPageMode = 7480; }), false, 0x2 | 0x20 | 0x800},
      {"PostScript", with([](auto& j) { j.pdlFlags = kPostScript; }), false, 0x2 | 0x4 | 0x800},
      {"HP-GL/2 raster", with([](auto& j) { j.graphicsMode = 5230; }), false, 0x2 | 0x8 | 0x800},
      {"PCL XL raster has no bit", with([](auto& j) { j.pdlFlags = kPclXl; j.graphicsMode = 5230; }), false,
       0x2 | 0x800},
      {"layout", with([](auto& j) { j.layoutActive = true; }), false, 0x2 | 0x80 | 0x800},
      {"layout, right-hand fold", with([](auto& j) { j.layoutActive = true; j.rightHandFold = true; }), false,
       0x2 | 0x80 | 0x10000 | 0x800},
      {"fold without layout", with([](auto& j) { j.rightHandFold = true; }), false, 0x2 | 0x800},
      {"4-up", with([](auto& j) { j.pageLayout = 7242; }), false, 0x2 | 0x40 | 0x800},
      {"unspecified layout", with([](auto& j) { j.pageLayout = 5001; }), false, 0x2 | 0x800},
      {"landscape", with([](auto& j) { j.orientation = 5011; }), false, 0x2 | 0x1000},
      {"rotated landscape", with([](auto& j) { j.orientation = 5012; }), false, 0x2 | 0x2000},
      {"raw data", with([](auto& j) { j.rawDataType = true; }), false, 0x2 | 0x100 | 0x800},
      {"Pendra", with([](auto& j) { j.controllerFamily = 8430; }), false, 0x2 | 0x8000 | 0x800},
      {"Cavrel", with([](auto& j) { j.controllerFamily = 8431; }), false, 0x2 | 0x200000 | 0x800},
      {"browser, PostScript N-up",
       with([](auto& j) { j.pdlFlags = kPostScript; j.pageLayout = 7242; j.applicationName = u"iexplore.exe"; }),
       false, 0x2 | 0x4 | 0x40 | 0x20000 | 0x800},
      {"browser, PostScript 1-up", with([](auto& j) { j.pdlFlags = kPostScript; j.applicationName = u"IEUSER.EXE"; }),
       false, 0x2 | 0x4 | 0x800},
      {"rotate-180", with([](auto& j) { j.pageRotation = 5602; }), false, 0x2 | 0x40000 | 0x800},
      {"rendering side rotates", with([](auto&) {}), true, 0x2 | 0x40000 | 0x800},
      {"both rotate: no bit", with([](auto& j) { j.pageRotation = 5602; }), true, 0x2 | 0x800},
      {"standard margins", with([](auto& j) { j.privateListPresent = true; j.marginsStandard = true; }), false,
       0x2 | 0x80000 | 0x800},
      {"standard margins, no private list", with([](auto& j) { j.marginsStandard = true; }), false, 0x2 | 0x800},
  };
  for (Case const& c : cases)
    EXPECT_EQ(WatermarkJobStart::BuildFlags(c.job, c.rotates), c.flags) << c.what << std::hex;
}

// Compares what SendMacro put on the context with a direct generator call given the same inputs,
// once per language. This pins the arguments SendMacro passes on, not the content of the macro.
TEST_F(WatermarkJobStartTest, OneMacroEscapeWithTheGeneratorsBytesOnEachLanguage) {
  for (std::uint64_t pdl : {kPostScript, kHpgl2, kPclXl}) {
    DEVMODEW const dm = Devmode();
    HDC dc = Dc(dm);
    ASSERT_NE(dc, nullptr);
    Mark(dc);
    ASSERT_TRUE(WatermarkJobStart::JobWantsWatermark(dc));
    WatermarkJobSettings job;
    job.pdlFlags = pdl;
    job.watermarkNumber = 2;
    job.orientation = 5010;
    PclHalftoneJob halftone;
    halftone.monochrome = false;  // a colour job carries no matrix
    halftone.pdlFlags = pdl;
    EXPECT_EQ(WatermarkJobStart::SendMacro(dc, printer.Get(), &dm, kPrinter, kFile, job, halftone, nullptr), S_OK);
    std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc);
    ASSERT_EQ(sent.size(), 1u) << pdl;
    // Every argument must mirror the job above: watermark 2, flags built with no rotation by the
    // rendering side, and an empty buffer because this job has no matrix.
    std::vector<BYTE> const direct = Bytes(Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 2, 100,
                                                              WatermarkJobStart::BuildFlags(job, false),
                                                              static_cast<DWORD>(pdl), ByteBuffer(), nullptr, FALSE));
    // Without this check, a generator that failed both times could make two empty results compare
    // equal.
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(sent[0], direct) << pdl;
    DeleteDC(dc);
  }
}

// The rendering side's answer to its query sets 0x40000 in the flags the macro is made with.
TEST_F(WatermarkJobStartTest, TheRenderingSidesAnswerReachesTheMacro) {
  // Has to be set before SendMacro runs, since the answer is expected in the flags of the macro it
  // makes.
  tlm::platform::HostProfile::Set("rendering", "rotates_180", "1");
  DEVMODEW const dm = Devmode();
  HDC dc = Dc(dm);
  Mark(dc);
  WatermarkJobSettings job;
  job.pdlFlags = kPostScript;
  job.watermarkNumber = 2;
  job.orientation = 5010;
  ASSERT_EQ(WatermarkJobStart::SendMacro(dc, printer.Get(), &dm, kPrinter, kFile, job, PclHalftoneJob(), nullptr), S_OK);
  std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc);
  ASSERT_EQ(sent.size(), 1u);
  // Remakes the expected macro for a given rotation answer, with all other inputs as sent.
  auto made = [&](bool rotates) {
    return Bytes(Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 2, 100, WatermarkJobStart::BuildFlags(job, rotates),
                                    0x200, ByteBuffer(), nullptr, FALSE));
  };
  // Confirms that the answer really changes the flags for this job. With pageRotation at 5602 the
  // two rotations would cancel and the bit would be missing.
  EXPECT_EQ(WatermarkJobStart::BuildFlags(job, true) & 0x40000u, 0x40000u);
  EXPECT_EQ(sent[0], made(true));
  DeleteDC(dc);
}

// S_FALSE reports that there was nothing to do, as distinct from an error. Watermark 0 stops a job
// whose language is usable; 0x400 and 0x100 contain none of the three language bits, so watermark
// 2 has no language to be written in.
TEST_F(WatermarkJobStartTest, NoWatermarkOrNoLanguageSendsNothing) {
  struct Case {
    char const* what;
    int number;
    std::uint64_t pdl;
  } const cases[] = {{"watermark 0", 0, kHpgl2}, {"XPS only", 2, 0x400}, {"raster only", 2, 0x100}};
  for (Case const& c : cases) {
    DEVMODEW dm = Devmode();
    // Kept to show that the skipped call leaves the caller's DEVMODEW byte for byte as it was.
    DEVMODEW const before = dm;
    HDC dc = Dc(dm);
    Mark(dc);
    WatermarkJobSettings job;
    job.pdlFlags = c.pdl;
    job.watermarkNumber = c.number;
    EXPECT_EQ(WatermarkJobStart::SendMacro(dc, printer.Get(), &dm, kPrinter, kFile, job, PclHalftoneJob(), nullptr),
              S_FALSE)
        << c.what;
    EXPECT_TRUE(tlm::platform::RecordedMacros(dc).empty()) << c.what;
    EXPECT_EQ(std::memcmp(&dm, &before, sizeof dm), 0) << c.what;
    DeleteDC(dc);
  }
}

// A monochrome HP-GL/2 job on a 12 x 8 family or a 24 x 24 speed entry: the sent macro is the one
// made with the matrix and its own sizes, not the one the same bytes give read as 16 x 16.
TEST_F(WatermarkJobStartTest, MonochromeHpgl2JobCarriesTheMatrixWithItsSizes) {
  PclHalftoneJob family8432;
  family8432.controllerFamily = 8432;
  family8432.pdlFlags = kHpgl2;
  // Copies the first job, so the HP-GL/2 flag carries over; the family, product, speed and
  // resolution set below lead to the 24 x 24 matrix.
  PclHalftoneJob speed24 = family8432;
  speed24.controllerFamily = 8431;
  speed24.productUniqueId = u"QKAC";
  speed24.ratedSpeed = 40;
  speed24.resolutionName = u"1200 x 1200 x 3";
  struct Case {
    char const* what;
    PclHalftoneJob halftone;
    int x, y;
  } const cases[] = {{"12 x 8", family8432, 12, 8}, {"24 x 24", speed24, 24, 24}};
  for (Case const& c : cases) {
    DEVMODEW const dm = Devmode();
    HDC dc = Dc(dm);
    Mark(dc);
    WatermarkJobSettings job;
    job.pdlFlags = kHpgl2;
    job.watermarkNumber = 1;  // the gray bitmap: its rows are the dither of the matrix
    job.orientation = 5010;
    ASSERT_EQ(WatermarkJobStart::SendMacro(dc, printer.Get(), &dm, kPrinter, kFile, job, c.halftone, nullptr), S_OK);
    std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc);
    ASSERT_EQ(sent.size(), 1u);
    // Repeats the selection for the same job to get the matrix bytes. The size assertions then
    // make sure that c.x and c.y, used in the direct call, are the sizes of this matrix.
    PclHalftoneChoice const matrix = PclHalftone::SelectHalftoneForJob(printer.Get(), c.halftone);
    ASSERT_EQ(matrix.sizeX, c.x);
    ASSERT_EQ(matrix.sizeY, c.y);
    DWORD const flags = WatermarkJobStart::BuildFlags(job, false);
    std::vector<BYTE> const withSizes = Bytes(Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 1, 100, flags, 0x80,
                                                                 matrix.bytes, nullptr, FALSE, c.x, c.y));
    // Leaves out the two sizes, so the same bytes are read as 16 x 16: 256 cells instead of the 96
    // of 12 x 8 or the 576 of 24 x 24.
    std::vector<BYTE> const asSixteen = Bytes(Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 1, 100, flags, 0x80,
                                                                 matrix.bytes, nullptr, FALSE));
    // If both readings gave equal macros, the final comparison would pass even when the sizes were
    // lost on the way.
    ASSERT_NE(withSizes, asSixteen) << c.what << ": the fixture does not tell the sizes apart";
    EXPECT_EQ(sent[0], withSizes) << c.what;
    DeleteDC(dc);
  }
}

}  // namespace
