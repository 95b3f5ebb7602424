// The watermark feature at the start of a job on a printer's device context: the job's settings
// read from its DEVMODEs into the flag word, the one macro escape on PostScript, HP-GL/2 and PCL
// XL printers, the jobs that send nothing and leave the DEVMODE as it came, a custom paper size
// used for the macro and put back, and the hook that reads the job's DEVMODE from its job data.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/JobAttributes.h"
#include "AttributeBytes.h"
#include "CBmpWaterMark.h"
#include "CTxtWaterMark.h"
#include "OutsideTool.h"
#include "WatermarkMacro.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "Dimension.h"
#include "JobDataEscapes.h"
#include "Number.h"
#include "PclHalftone.h"
#include "PersistentAttributes.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "WatermarkJobStart.h"
#include "WatermarkMacroGenerator.h"
#include "WatermarkStore.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowPrinter.h"
#include "XDevmode.h"
#include "tlmwin/gdi.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

using namespace tlm::testing::job_attributes;

constexpr std::uint64_t kPostScript = 0x200, kHpgl2 = 0x80, kPclXl = 0x40;

/// A printer of the test's root for one language, its driver saying so as drivers do ("xPDL").
struct LanguagePrinter {
  LanguagePrinter(std::u16string const& name, char16_t const* language) : name(name), printer(name, u"tlmflow.dll") {
    std::u16string const value(language);
    EXPECT_EQ(SetPrinterDataExW(printer.Admin(), u"PrinterDriverData", u"xPDL", REG_SZ,
                                reinterpret_cast<BYTE*>(const_cast<char16_t*>(value.c_str())), static_cast<DWORD>((value.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  std::u16string name;
  tlm::testing::WorkflowPrinter printer;
};


/// What the job's private attribute list and properties say, as the tests vary them.
struct Job {
  char16_t const* watermark = u"2";  // the keyword of the job's watermark; null: none in the list
  std::vector<AttributeBytes> more;  // further attributes of the list
  char16_t const* application = nullptr;
  bool list = true;  // the private part holds an attribute list at all
};

/// A DEVMODE whose private part holds the job's attribute list: letter, portrait, monochrome.
std::vector<BYTE> MakeDevmode(Job const& job, std::u16string const& printer) {
  constexpr WORD kBasePart = 120;
  constexpr std::size_t kPartOffset = sizeof(DEVMODEW) + kBasePart;
  std::vector<BYTE> bytes(kPartOffset + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  std::memcpy(dm->dmDeviceName, printer.c_str(), (printer.size() + 1) * 2);
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kBasePart + XDevmode::kOemDevmodeSize;
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COLOR | DM_PRINTQUALITY | DM_YRESOLUTION | DM_FORMNAME;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = DMPAPER_LETTER;
  dm->dmPaperWidth = 2159;
  dm->dmPaperLength = 2794;
  dm->dmPrintQuality = dm->dmYResolution = 300;
  dm->dmColor = DMCOLOR_MONOCHROME;
  WORD offset = kBasePart;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &offset, 2);
  XDevmode::ClearOemDevmode(bytes.data() + kPartOffset);
  if (!job.list) return bytes;
  AttributeBytesRawList list;
  if (job.watermark)
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(155),
                                          AttributeBytesOptionValue(AttributeBytesNewValueId(CXString(job.watermark)))));
  for (AttributeBytes const& more : job.more) list.AddAttributeBytes(more);
  AttributeBytesNameSpaces spaces;
  spaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
  XDevmode part;
  part.AttachDevmode(dm);
  part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, PersistentAttributes(spaces).GetPersistentAttributesState());
  if (job.application) part.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, CXString(job.application));
  part.WritePropertyBag();
  return bytes;
}

std::vector<BYTE> Bytes(PDLMACRO* made) {
  std::unique_ptr<PDLMACRO, PDLMACRO* (*)(PDLMACRO*)> macro(made, Gen5xGenerateWmPDLCleanup);
  if (!macro) return {};
  auto const* bytes = reinterpret_cast<BYTE const*>(macro.get());
  return std::vector<BYTE>(bytes, bytes + macro->cbSize);
}

struct WatermarkJobTest : ::testing::Test {
  WatermarkJobTest() {
    setenv("XDG_DATA_HOME", (root.Path() / "xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root.Path() / "xdgconfig").c_str(), 1);
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    ini = feature.GetWatermarkIniPath();  // the user's file with its three watermarks
  }
  ~WatermarkJobTest() override {
    tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  LanguagePrinter& For(std::uint64_t pdl) { return pdl == kPostScript ? postScript : pdl == kHpgl2 ? hpgl2 : pclXl; }
  /// The DEVMODE of a job on the language's printer, the feature bound to that printer.
  std::vector<BYTE> Devmode(std::uint64_t pdl, Job const& job = Job{}) {
    feature.Initialize(For(pdl).printer.Admin(), true, 0);
    return MakeDevmode(job, For(pdl).name);
  }
  /// A printer device context for the DEVMODE, marked for the watermark unless told otherwise.
  HDC Dc(std::uint64_t pdl, std::vector<BYTE> const& devmode, bool marked = true) {
    HDC dc = CreateDCW(nullptr, For(pdl).name.c_str(), nullptr, reinterpret_cast<DEVMODEW const*>(devmode.data()));
    EXPECT_NE(dc, nullptr);
    if (marked) {
      DWORD const marker = WatermarkJobStart::kMarker;
      EXPECT_TRUE(EscapeSetJobData(dc, 12, reinterpret_cast<BYTE const*>(&marker), 4));
    }
    return dc;
  }
  HRESULT Create(std::uint64_t pdl, HDC dc, std::vector<BYTE>& devmode) {
    return feature.CreateWatermark(For(pdl).printer.Admin(), dc, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr);
  }
  /// The macro the generator makes for the job as the feature read it.
  std::vector<BYTE> Direct(std::uint64_t pdl, std::vector<BYTE> const& devmode) {
    return Bytes(Gen5xGenerateWmPDL(nullptr, reinterpret_cast<DEVMODEW const*>(devmode.data()), For(pdl).name.c_str(),
                                    ini, feature.GetCurrentWatermarkNumber(), 100,
                                    WatermarkJobStart::BuildFlags(feature.GetJobSettings(), false),
                                    static_cast<DWORD>(pdl), ByteBuffer(), nullptr, TRUE));
  }

  tlm::testing::TempRoot root;
  LanguagePrinter postScript{u"Watermark PS Desk", u"postscript"};
  LanguagePrinter hpgl2{u"Watermark PCL Desk", u"hpgl2"};
  LanguagePrinter pclXl{u"Watermark XL Desk", u"pclxl"};
  WatermarkVerticalFeature feature;
  CXString ini;
};

// On each language one escape carries the generator's macro for the watermark the DEVMODE names;
// a colour job carries no halftone, so the bytes are the plain macro's.
TEST_F(WatermarkJobTest, OneMacroEscapeOnEachLanguage) {
  for (std::uint64_t pdl : {kPostScript, kHpgl2, kPclXl}) {
    SCOPED_TRACE(pdl);
    std::vector<BYTE> devmode = Devmode(pdl);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmColor = DMCOLOR_COLOR;
    HDC dc = Dc(pdl, devmode);
    EXPECT_EQ(Create(pdl, dc, devmode), 0);
    EXPECT_EQ(feature.GetPdlFlags(), pdl);
    EXPECT_EQ(feature.GetCurrentWatermarkNumber(), 2);
    std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc);
    ASSERT_EQ(sent.size(), 1u);
    std::vector<BYTE> const direct = Direct(pdl, devmode);
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(sent[0], direct);
    DeleteDC(dc);
  }
}

// A monochrome HP-GL/2 job carries the halftone its model gets (here the default, sizes halved)
// with its sizes through to the macro.
TEST_F(WatermarkJobTest, AMonochromeHpgl2JobCarriesItsHalftoneWithItsSizes) {
  // A gray picture as a bitmap watermark: its rows are the dither of the matrix.
  constexpr int kWidth = 48, kHeight = 16, kStride = kWidth * 3;
  std::vector<BYTE> bmp(54 + kStride * kHeight, 0x80);
  auto put = [&](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bmp[at + i] = static_cast<BYTE>(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(bmp.size()), 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, kWidth, 4);
  put(22, kHeight, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(30, 0, 4);
  put(34, kStride * kHeight, 4);
  put(38, 10000, 4);
  put(42, 10000, 4);
  put(46, 0, 4);
  put(50, 0, 4);
  std::filesystem::path const picture = tlm::platform::MapPath(u"C:\\gray.bmp");
  std::filesystem::create_directories(picture.parent_path());
  std::ofstream(picture, std::ios::binary).write(reinterpret_cast<char const*>(bmp.data()), bmp.size());
  CBmpWaterMark mark(0, ini, nullptr, false);
  int const id = mark.AllocateID();
  mark.SetID(id);
  mark.SetName(CXString(u"Gray"));
  mark.SetImageFile(CXString(u"C:\\gray.bmp"));
  mark.SetScale(100);
  mark.SetDensity(100);
  ASSERT_TRUE(mark.Save());
  std::string const digits = std::to_string(id);
  std::u16string const keyword(digits.begin(), digits.end());
  Job job;
  job.watermark = keyword.c_str();
  std::vector<BYTE> devmode = Devmode(kHpgl2, job);
  HDC dc = Dc(kHpgl2, devmode);
  ASSERT_EQ(Create(kHpgl2, dc, devmode), 0);
  std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc);
  ASSERT_EQ(sent.size(), 1u);
  PclHalftoneJob halftone;
  halftone.pdlFlags = kHpgl2;
  PclHalftoneChoice const matrix = PclHalftone::SelectHalftoneForJob(hpgl2.printer.Admin(), halftone);
  ASSERT_EQ(matrix.sizeX, 128);
  ASSERT_EQ(matrix.sizeY, 128);
  DWORD const flags = WatermarkJobStart::BuildFlags(feature.GetJobSettings(), false);
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  EXPECT_EQ(sent[0], Bytes(Gen5xGenerateWmPDL(nullptr, dm, hpgl2.name.c_str(), ini, id, 100, flags, 0x80, matrix.bytes,
                                              nullptr, TRUE, 128, 128)));
  EXPECT_NE(sent[0], Bytes(Gen5xGenerateWmPDL(nullptr, dm, hpgl2.name.c_str(), ini, id, 100, flags, 0x80, matrix.bytes,
                                              nullptr, TRUE)))
      << "the matrix read as 16 x 16 gives the same macro";
  DeleteDC(dc);
}

/// The ink of a page Ghostscript rendered as PGM: pixel count and mean column.
struct Ink {
  long pixels = 0;
  double column = 0;
};

Ink InkOf(std::string const& pgm) {
  Ink ink;
  // "P5", comment lines, "WIDTH HEIGHT", "255", then a byte a pixel.
  int width = 0, height = 0;
  std::size_t const header = pgm.find("\n255\n");
  if (pgm.rfind("P5", 0) != 0 || header == std::string::npos) return ink;
  std::size_t line = pgm.find('\n') + 1;
  while (line < header && pgm[line] == '#') line = pgm.find('\n', line) + 1;
  if (std::sscanf(pgm.c_str() + line, "%d %d", &width, &height) != 2 || width <= 0) return ink;
  std::size_t const start = header + 5;
  double sum = 0;
  for (std::size_t i = start; i < pgm.size(); ++i) {
    if (static_cast<unsigned char>(pgm[i]) >= 250) continue;
    ++ink.pixels;
    sum += static_cast<double>((i - start) % static_cast<std::size_t>(width));
  }
  if (ink.pixels) ink.column = sum / static_cast<double>(ink.pixels);
  return ink;
}

// The PostScript job's macro, wrapped in the base driver's prolog the host's tests print with and
// put on a letter page by Ghostscript: the watermark's ink lies where its offset puts it.
TEST_F(WatermarkJobTest, ThePostScriptMacroRendersWhereTheSettingsPutIt) {
  std::string const prolog = [] {
    std::ifstream in(std::string(TLM_SOURCE_DIR) + "/host/basedriver/WatermarkProlog.ps", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  ASSERT_FALSE(prolog.empty());
  constexpr int kDpi = 30;  // a letter page of 255 x 330 pixels
  struct Case {
    char const* what;
    short xOffset;  // hundredths of an inch
  } const cases[] = {{"centred", 0}, {"three inches to the right", 300}};
  std::vector<Ink> inks;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    CTxtWaterMark mark;
    mark.SetFilePath(ini);
    int const id = mark.AllocateID();
    mark.SetID(id);
    mark.SetText(CXString(u"IIII"));
    mark.SetName(CXString(u"Bars"));
    LOGFONTW font{};
    font.lfHeight = 60;
    font.lfWeight = 700;
    std::u16string const face = u"Helvetica";
    face.copy(font.lfFaceName, face.size());
    mark.SetLogFont(font);
    mark.SetDensity(100);
    mark.SetXOffset(c.xOffset);
    ASSERT_TRUE(mark.Save());
    std::string const digits = std::to_string(id);
    std::u16string const keyword(digits.begin(), digits.end());
    Job job;
    job.watermark = keyword.c_str();
    std::vector<BYTE> devmode = Devmode(kPostScript, job);
    HDC dc = Dc(kPostScript, devmode);
    ASSERT_EQ(Create(kPostScript, dc, devmode), 0);
    std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc);
    DeleteDC(dc);
    ASSERT_EQ(sent.size(), 1u);
    WatermarkMacroParts const parts = WatermarkMacroPartsOf(reinterpret_cast<PDLMACRO const*>(sent[0].data()));
    // The page the base driver sets up: device pixels, y downwards, as the macro's matrix names.
    int resolution = 0, length = 0;
    std::size_t const matrix = parts.definition.find("/WMmatrix [");
    ASSERT_NE(matrix, std::string::npos) << parts.definition.substr(0, 400);
    ASSERT_EQ(std::sscanf(parts.definition.c_str() + matrix, "/WMmatrix [72 %d xV 0 0 -72 %*d xV 0 %d]", &resolution,
                          &length),
              2);
    std::string const page = prolog + parts.definition + "[72 " + std::to_string(resolution) + " div 0 0 -72 " +
                             std::to_string(resolution) + " div 0 " + std::to_string(length) + "] concat\n" +
                             parts.invocation + "showpage\n";
    std::optional<std::string> const pgm =
        tlm::testing::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw",
                               "-r" + std::to_string(kDpi), "-sPAPERSIZE=letter", "-sOutputFile=-", "-"},
                              {}, page);
    ASSERT_TRUE(pgm.has_value()) << "Ghostscript stopped on the job";
    inks.push_back(InkOf(*pgm));
    EXPECT_GT(inks.back().pixels, 100) << "the watermark puts ink on the page";
  }
  EXPECT_NEAR(inks[0].column, 8.5 * kDpi / 2, 0.1 * 8.5 * kDpi) << "a watermark without offset sits in the middle";
  EXPECT_NEAR(inks[1].column - inks[0].column, 3.0 * kDpi, 0.1 * 8.5 * kDpi) << "the offset moves it to the right";
}

// Jobs that take no watermark: no escape, and the DEVMODE byte for byte as it came.
TEST_F(WatermarkJobTest, JobsWithoutAWatermarkSendNothingAndKeepTheDevmode) {
  struct Case {
    char const* what;
    Job job;
    bool marked;
    int skip;  // -1: item 11 absent
  };
  Job none;
  none.watermark = u"0";
  Job absent;
  absent.watermark = nullptr;
  Job noList;
  noList.list = false;
  Case const cases[] = {
      {"no marker", Job{}, false, -1},     {"skip item set", Job{}, true, 1},  {"watermark 0", none, true, -1},
      {"no watermark in the list", absent, true, -1}, {"no attribute list", noList, true, -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> devmode = Devmode(kPostScript, c.job);
    std::vector<BYTE> const before = devmode;
    HDC dc = Dc(kPostScript, devmode, c.marked);
    if (c.skip >= 0) {
      DWORD const skip = static_cast<DWORD>(c.skip);
      ASSERT_TRUE(EscapeSetJobData(dc, 11, reinterpret_cast<BYTE const*>(&skip), 4));
    }
    EXPECT_EQ(Create(kPostScript, dc, devmode), 0);
    EXPECT_TRUE(tlm::platform::RecordedMacros(dc).empty());
    EXPECT_EQ(devmode, before);
    DeleteDC(dc);
  }
  // No printer, context or DEVMODE: nothing at all.
  std::vector<BYTE> devmode = Devmode(kPostScript);
  EXPECT_EQ(feature.CreateWatermark(nullptr, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr), 0);
  EXPECT_EQ(feature.CreateWatermark(postScript.printer.Admin(), nullptr, nullptr, nullptr), 0);
}

// The flag word as the job's DEVMODE and settings make it, one input at a time.
TEST_F(WatermarkJobTest, TheFlagWordFollowsTheDevmode) {
  struct Case {
    char const* what;
    std::uint64_t pdl;
    std::vector<AttributeBytes> more;
    char16_t const* application;
    DWORD flags;
  };
  constexpr DWORD kPortrait = 0x800, kBlended = 0x2, kPs = 0x4;
  Case const cases[] = {
      {"PostScript, blended, portrait", kPostScript, {}, nullptr, kBlended | kPs | kPortrait},
      {"foreground", kPostScript, {Option(156, 7171)}, nullptr, kPs | kPortrait},
      {"background", kPostScript, {Option(156, 7170)}, nullptr, 0x10 | kPs | kPortrait},
      {"first page only", kPostScript, {Option(157, 7480)}, nullptr, kBlended | 0x20 | kPs | kPortrait},
      {"4-up", kPostScript, {Option(215, 7242)}, nullptr, kBlended | kPs | 0x40 | kPortrait},
      {"4-up from a browser", kPostScript, {Option(215, 7242)}, u"IEXPLORE.EXE",
       kBlended | kPs | 0x40 | 0x20000 | kPortrait},
      {"booklet: laid out", kPostScript, {Boolean(216, true)}, nullptr, kBlended | kPs | 0x80 | kPortrait},
      {"booklet, right-hand fold", kPostScript, {Boolean(216, true), Option(51, 5461)}, nullptr,
       kBlended | kPs | 0x80 | 0x10000 | kPortrait},
      {"rotate-180", kPostScript, {Option(88, 5602)}, nullptr, kBlended | kPs | 0x40000 | kPortrait},
      {"standard margins", kPostScript, {Option(311, 8010)}, nullptr, kBlended | kPs | 0x80000 | kPortrait},
      {"Pendra", kPostScript, {Option(285, 8430)}, nullptr, kBlended | kPs | 0x8000 | kPortrait},
      {"Cavrel", kPostScript, {Option(285, 8431)}, nullptr, kBlended | kPs | 0x200000 | kPortrait},
      // HP-GL/2 drivers lay nothing out and ignore the page layout; the DEVMODE's graphics mode
      // (raster, as it comes) sets 0x8.
      {"HP-GL/2 4-up booklet", kHpgl2, {Option(215, 7242), Boolean(216, true)}, nullptr, kBlended | 0x8 | kPortrait},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Job job;
    job.more = c.more;
    job.application = c.application;
    std::vector<BYTE> devmode = Devmode(c.pdl, job);
    feature.LoadJobSettingsFromDevmode(For(c.pdl).printer.Admin(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr);
    EXPECT_EQ(WatermarkJobStart::BuildFlags(feature.GetJobSettings(), false), c.flags) << std::hex;
  }
}

// A job on a custom paper size of its own: the macro is made for that size, and the DEVMODE's
// paper fields are back as they came once the escape is sent.
TEST_F(WatermarkJobTest, ACustomSizeIsUsedForTheMacroAndPutBack) {
  Job job;
  job.more = {Collection(477, {Collection(210, {Collection(164, {Size(172, 100.0), Size(173, 150.04)})})})};
  std::vector<BYTE> devmode = Devmode(kPostScript, job);
  std::vector<BYTE> const before = devmode;
  HDC dc = Dc(kPostScript, devmode);
  ASSERT_EQ(Create(kPostScript, dc, devmode), 0);
  EXPECT_EQ(devmode, before);
  std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc);
  ASSERT_EQ(sent.size(), 1u);
  std::vector<BYTE> custom = before;
  auto* dm = reinterpret_cast<DEVMODEW*>(custom.data());
  dm->dmPaperSize = 256;
  dm->dmPaperWidth = 1000;
  dm->dmPaperLength = 1500;
  dm->dmFields = (dm->dmFields & ~DWORD(DM_PAPERSIZE | DM_FORMNAME)) | DM_PAPERWIDTH | DM_PAPERLENGTH;
  EXPECT_EQ(sent[0], Direct(kPostScript, custom));
  EXPECT_NE(sent[0], Direct(kPostScript, before)) << "the sizes do not tell the macros apart";
  DeleteDC(dc);
}

// The hook reads the job's DEVMODE from job item 1 and sends the macro; in the spooler it does
// nothing.
TEST_F(WatermarkJobTest, TheHookTakesTheJobsDevmodeFromItsJobData) {
  std::vector<BYTE> const devmode = Devmode(kPclXl);
  for (bool spooler : {true, false}) {
    SCOPED_TRACE(spooler);
    tlm::platform::SetPrintExecutionContext(
        spooler ? PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE : PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
    HDC dc = Dc(kPclXl, devmode);
    ASSERT_TRUE(EscapeSetJobData(dc, 1, devmode.data(), static_cast<std::uint32_t>(devmode.size())));
    EXPECT_EQ(feature.StartWatermarkJob(pclXl.printer.Admin(), dc, nullptr), 0);
    EXPECT_EQ(tlm::platform::RecordedMacros(dc).size(), spooler ? 0u : 1u);
    DeleteDC(dc);
  }
  // A job item cut short of the private part its DEVMODE claims sends nothing (and reads nothing
  // beyond the item).
  for (std::size_t kept : {sizeof(DEVMODEW), sizeof(DEVMODEW) + 200, devmode.size() - 1}) {
    SCOPED_TRACE(kept);
    HDC dc = Dc(kPclXl, devmode);
    ASSERT_TRUE(EscapeSetJobData(dc, 1, devmode.data(), static_cast<std::uint32_t>(kept)));
    EXPECT_EQ(feature.StartWatermarkJob(pclXl.printer.Admin(), dc, nullptr), 0);
    EXPECT_TRUE(tlm::platform::RecordedMacros(dc).empty());
    DeleteDC(dc);
  }
}

}  // namespace
