// Text watermarks beside a peer doing the core of the same work: a 20-character text watermark
// drawn for each language (PostScript, HP-GL/2, PCL XL: BM_TextWatermark/<language>) against
// FreeType's FT_Outline_Decompose of the same characters alone (BM_FreeTypeOutlines), and the walk
// over a file of 100 watermarks with xWmFindWatermark (BM_FindWatermarkWalk) against one read of the
// whole file (BM_OneIniRead).
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <filesystem>
#include <string>

#include "TempRoot.h"
#include "UTF8Ini.h"
#include "WatermarkDraw.h"
#include "WatermarkStore.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"
#include "tlmwin/windows.h"

namespace {

constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
constexpr char16_t kOut[] = u"C:\\wm\\out.bin";
constexpr char16_t kText[] = u"CONFIDENTIAL DRAFT 7";  // 20 characters
constexpr int kDpi = 300;
constexpr DWORD kPortrait = 0x800;

// One system root for the run, with the watermark file of one text watermark.
tlm::testing::TempRoot& Root() {
  static tlm::testing::TempRoot root;
  return root;
}

void StoreTextWatermark() {
  std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm"));
  UTF8Ini ini;
  auto put = [&](LPCWSTR key, LPCWSTR value) { ini.WritePrivateProfileStringW(u"1", key, value, kFile); };
  ini.WritePrivateProfileStringW(u"General", u"NextID", u"2", kFile);
  put(u"Text", kText);
  put(u"Version", u"4");
  put(u"Density", u"25");
  put(u"FontHeight", u"72");
  put(u"FontEscapement", u"450");
  put(u"FontFaceName", u"Arial");
  put(u"Blue", u"255");
}

// The watermark drawn for one language: 0 HP-GL/2, 1 PostScript, 2 PCL XL.
void BM_TextWatermark(benchmark::State& state) {
  Root();
  StoreTextWatermark();
  DWORD const flags = kPortrait | (state.range(0) == 1 ? 0x4 : 0);
  DWORD const languageFlags = state.range(0) == 2 ? 0x40 : 0;
  DEVMODEW devmode{};
  devmode.dmPaperWidth = 2100;
  devmode.dmPaperLength = 2970;
  devmode.dmOrientation = 1;
  devmode.dmPrintQuality = kDpi;
  devmode.dmYResolution = kDpi;
  devmode.dmColor = 1;
  for (auto _ : state) {
    HANDLE out = CreateFileW(kOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HDC dc = tlm::platform::CreateResolutionDC(kDpi, kDpi);
    int const drawn = xWmDraw(nullptr, dc, 1, flags, nullptr, &devmode, 100, kFile, out, languageFlags, nullptr, FALSE);
    DeleteDC(dc);  // the watermark object closed the output
    if (drawn != 1) state.SkipWithError("the watermark was not drawn");
  }
}
BENCHMARK(BM_TextWatermark)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The file fontconfig answers for "Arial", as the platform's fonts find it.
std::string ArialFile() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>("Arial"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

int CountMove(FT_Vector const*, void* user) { return ++*static_cast<int*>(user), 0; }
int CountLine(FT_Vector const*, void* user) { return ++*static_cast<int*>(user), 0; }
int CountConic(FT_Vector const*, FT_Vector const*, void* user) { return ++*static_cast<int*>(user), 0; }
int CountCubic(FT_Vector const*, FT_Vector const*, FT_Vector const*, void* user) {
  return ++*static_cast<int*>(user), 0;
}

// The same characters' outlines at the same size, unhinted, decomposed and counted; the face is
// opened once, as the platform keeps its faces.
void BM_FreeTypeOutlines(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string const file = ArialFile();
  if (FT_Init_FreeType(&library) || file.empty() || FT_New_Face(library, file.c_str(), 0, &face)) {
    state.SkipWithError("no face for Arial");
    if (library) FT_Done_FreeType(library);
    return;
  }
  FT_Set_Char_Size(face, 0, 72 * 64, kDpi, kDpi);
  FT_Outline_Funcs const funcs{CountMove, CountLine, CountConic, CountCubic, 0, 0};
  for (auto _ : state) {
    int segments = 0;
    for (char16_t const* c = kText; *c; ++c) {
      if (FT_Load_Char(face, *c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
    }
    benchmark::DoNotOptimize(segments);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeOutlines)->Unit(benchmark::kMicrosecond);

// A file of 100 text watermarks.
void StoreHundred() {
  std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm"));
  std::filesystem::remove(tlm::platform::MapPath(kFile));
  UTF8Ini ini;
  for (int id = 1; id <= 100; ++id) {
    std::u16string const section = tlm::platform::Utf8ToUtf16(std::to_string(id));
    std::u16string const name = u"Watermark " + section;
    ini.WritePrivateProfileStringW(section.c_str(), u"Name", name.c_str(), kFile);
    ini.WritePrivateProfileStringW(section.c_str(), u"Text", kText, kFile);
    ini.WritePrivateProfileStringW(section.c_str(), u"Version", u"4", kFile);
  }
  ini.WritePrivateProfileStringW(u"General", u"NextID", u"101", kFile);
}

// Every watermark listed, as the watermark list walks them.
void BM_FindWatermarkWalk(benchmark::State& state) {
  Root();
  StoreHundred();
  for (auto _ : state) {
    WCHAR name[256];
    int listed = 0;
    for (int id = 0, next = 0; id >= 0; id = next) {
      if (xWmFindWatermark(kFile, id, name, 256, &next) != 1) break;
      ++listed;
    }
    if (listed != 101) state.SkipWithError("the walk did not list every watermark");
  }
}
BENCHMARK(BM_FindWatermarkWalk)->Unit(benchmark::kMillisecond);

// The whole file read once: its section names.
void BM_OneIniRead(benchmark::State& state) {
  Root();
  StoreHundred();
  std::vector<WCHAR> names(16384);
  for (auto _ : state) {
    UTF8Ini ini;
    benchmark::DoNotOptimize(ini.GetPrivateProfileSectionNamesW(names.data(), 16384 * 2, kFile));
  }
}
BENCHMARK(BM_OneIniRead)->Unit(benchmark::kMillisecond);

}  // namespace
