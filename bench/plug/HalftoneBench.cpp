// The halftone choice and the watermark job start on the job's path: SelectHalftoneForJob served
// from the per-thread cache and read from a settings file of 24 sets, beside one libxml2 parse of
// that file; and the job-start work of a text watermark (the feature's, from the job's DEVMODE,
// and the macro step alone) beside the macro generator alone.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstring>
#include <fstream>
#include <vector>
#include <string>

#include "../../complugins/talmoui/tests/DevmodeWithAttributes.h"
#include "../../complugins/talmoui/workflowbinding/tests/WorkflowPrinter.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "JobDataEscapes.h"
#include "PersistentAttributes.h"
#include "WatermarkVerticalFeature.h"
#include "XDevmode.h"
#include "PclHalftone.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UTF8Ini.h"
#include "WatermarkJobStart.h"
#include "WatermarkMacroGenerator.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/ui.h"

namespace {

constexpr char16_t kPrinter[] = u"Bench Halftone";
constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";

/// A root with a printer, a watermark file with one text watermark and a settings file whose
/// matching set is the last of 24.
class HalftoneFixture {
 public:
  HalftoneFixture() {
    std::string array;
    for (int i = 0; i < 256; ++i) array += std::to_string(i) + (i % 16 == 15 ? "\n" : ",");
    text = "<?xml version=\"1.0\"?><H><HalftoneSettings><UseRatedSpeedHalftones>Yes</UseRatedSpeedHalftones>"
           "</HalftoneSettings><PCL5><ms-normal>";
    for (int set = 0; set < 24; ++set)
      text += "<HalftoneSet><tlmd-rated-speed>" + std::to_string(set == 23 ? 55 : 100 + set) +
              "</tlmd-rated-speed><HalftoneSizeX>16</HalftoneSizeX><HalftoneSizeY>16</HalftoneSizeY><HalftoneArray>" +
              array + "</HalftoneArray></HalftoneSet>";
    text += "</ms-normal></PCL5></H>\n";
    path = (root_.Path() / "halftones.xml").string();
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm"));
    UTF8Ini ini;
    ini.WritePrivateProfileStringW(u"General", u"NextID", u"2", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Version", u"4", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Text", u"CONFIDENTIAL", kFile);
  }
  PclHalftoneJob Job(CXString const& application) const {
    PclHalftoneJob job;
    job.productUniqueId = u"QKAC";
    job.pdlFlags = 0x80;
    job.ratedSpeed = 55;
    job.applicationName = application;
    job.settingsFile = CXString(path.c_str());
    return job;
  }
  HANDLE Printer() const { return printer_.Get(); }
  std::string text;
  std::string path;

 private:
  tlm::testing::TempRoot root_;
  tlm::testing::TestPrinter printer_{kPrinter, u"Bench Halftone Driver"};
};

HalftoneFixture& Fixture() {
  static HalftoneFixture fixture;
  return fixture;
}

void BM_HalftoneCacheHit(benchmark::State& state) {
  PclHalftoneJob const job = Fixture().Job(u"WINWORD.EXE");
  PclHalftone::SelectHalftoneForJob(nullptr, job);
  for (auto _ : state) benchmark::DoNotOptimize(PclHalftone::SelectHalftoneForJob(nullptr, job));
}
BENCHMARK(BM_HalftoneCacheHit);

void BM_HalftoneSettingsFileMiss(benchmark::State& state) {
  long counter = 0;
  for (auto _ : state) {
    // A key of its own each time: the file is read and parsed.
    PclHalftoneJob const job = Fixture().Job(CXString(std::to_string(++counter).c_str()));
    benchmark::DoNotOptimize(PclHalftone::SelectHalftoneForJob(nullptr, job));
  }
}
BENCHMARK(BM_HalftoneSettingsFileMiss);

void BM_PeerLibxml2ParseOfTheFile(benchmark::State& state) {
  std::string const& text = Fixture().text;
  for (auto _ : state) {
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(document);
    xmlFreeDoc(document);
  }
}
BENCHMARK(BM_PeerLibxml2ParseOfTheFile);

DEVMODEW Devmode() {
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_ORIENTATION;
  dm.dmPaperWidth = 2159;
  dm.dmPaperLength = 2794;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPrintQuality = dm.dmYResolution = 300;
  dm.dmColor = DMCOLOR_COLOR;
  return dm;
}

void BM_WatermarkJobStartText(benchmark::State& state) {
  HalftoneFixture& fixture = Fixture();
  DEVMODEW const dm = Devmode();
  WatermarkJobSettings job;
  job.pdlFlags = 0x80;
  job.watermarkNumber = 1;
  PclHalftoneJob halftone;
  halftone.monochrome = false;
  for (auto _ : state) {
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, &dm);
    DWORD const marker = WatermarkJobStart::kMarker;
    EscapeSetJobData(dc, 12, reinterpret_cast<BYTE const*>(&marker), 4);
    if (WatermarkJobStart::JobWantsWatermark(dc))
      benchmark::DoNotOptimize(
          WatermarkJobStart::SendMacro(dc, fixture.Printer(), &dm, kPrinter, kFile, job, halftone, nullptr));
    DeleteDC(dc);
  }
}
BENCHMARK(BM_WatermarkJobStartText);

void BM_Gen5xGenerateWmPDLTextAlone(benchmark::State& state) {
  Fixture();
  DEVMODEW const dm = Devmode();
  WatermarkJobSettings job;
  job.pdlFlags = 0x80;
  DWORD const flags = WatermarkJobStart::BuildFlags(job, false);
  for (auto _ : state) {
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, &dm);
    PDLMACRO* macro = Gen5xGenerateWmPDL(dc, &dm, kPrinter, kFile, 1, 100, flags, 0x80, ByteBuffer(), nullptr, FALSE);
    benchmark::DoNotOptimize(macro);
    Gen5xGenerateWmPDLCleanup(macro);
    DeleteDC(dc);
  }
}
BENCHMARK(BM_Gen5xGenerateWmPDLTextAlone);

/// A printer whose driver loads the workflow engine and says HP-GL/2, and a job DEVMODE whose
/// private part names watermark 1 of the bench's file.
class FeatureJobFixture {
 public:
  FeatureJobFixture() {
    std::u16string const pdl = u"hpgl2";
    SetPrinterDataExW(printer_.Admin(), u"PrinterDriverData", u"xPDL", REG_SZ,
                      reinterpret_cast<BYTE*>(const_cast<char16_t*>(pdl.c_str())), static_cast<DWORD>((pdl.size() + 1) * 2));
    AttributeBytesRawList list;
    list.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(155), AttributeBytesOptionValue(AttributeBytesNewValueId(CXString(u"1")))));
    DEVMODEW const start = Devmode();
    devmode = tlm::testing::DevmodeWithAttributes(kFeaturePrinter, list, &start);
    feature.Initialize(printer_.Admin(), true, 0);
  }
  HANDLE Printer() const { return printer_.Admin(); }
  static constexpr char16_t kFeaturePrinter[] = u"Bench Watermark Job";
  std::vector<BYTE> devmode;
  WatermarkVerticalFeature feature;

 private:
  tlm::testing::WorkflowPrinter printer_{kFeaturePrinter, u"tlmflow.dll"};
};

// The feature's whole job start: the job's settings from its DEVMODE, the DEVMODE mapping and the
// workflow object opened, the macro made and sent (on the bench's printer, watermark 1 of the
// user's file: "CONFIDENTIAL" or the first predefined one).
FeatureJobFixture& FeatureJob() {
  static FeatureJobFixture job;
  return job;
}

void BM_WatermarkFeatureCreateWatermarkText(benchmark::State& state) {
  Fixture();
  FeatureJobFixture& job = FeatureJob();
  std::vector<BYTE> devmode = job.devmode;
  for (auto _ : state) {
    HDC dc = CreateDCW(nullptr, FeatureJobFixture::kFeaturePrinter, nullptr,
                       reinterpret_cast<DEVMODEW const*>(devmode.data()));
    DWORD const marker = WatermarkJobStart::kMarker;
    EscapeSetJobData(dc, 12, reinterpret_cast<BYTE const*>(&marker), 4);
    benchmark::DoNotOptimize(
        job.feature.CreateWatermark(job.Printer(), dc, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr));
    DeleteDC(dc);
  }
}
BENCHMARK(BM_WatermarkFeatureCreateWatermarkText);

// The macro generator alone for the same watermark, flags and context as the feature's job start.
void BM_Gen5xGenerateWmPDLFeatureWatermarkAlone(benchmark::State& state) {
  Fixture();
  FeatureJobFixture& job = FeatureJob();
  std::vector<BYTE> devmode = job.devmode;
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  job.feature.LoadJobSettingsFromDevmode(job.Printer(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr);
  DWORD const flags = WatermarkJobStart::BuildFlags(job.feature.GetJobSettings(), false);
  CXString const file = job.feature.GetWatermarkIniPath();
  for (auto _ : state) {
    HDC dc = CreateDCW(nullptr, FeatureJobFixture::kFeaturePrinter, nullptr, dm);
    PDLMACRO* macro = Gen5xGenerateWmPDL(dc, dm, FeatureJobFixture::kFeaturePrinter, file, 1, 100, flags, 0x80,
                                         ByteBuffer(), nullptr, TRUE);
    benchmark::DoNotOptimize(macro);
    Gen5xGenerateWmPDLCleanup(macro);
    DeleteDC(dc);
  }
}
BENCHMARK(BM_Gen5xGenerateWmPDLFeatureWatermarkAlone);

}  // namespace
