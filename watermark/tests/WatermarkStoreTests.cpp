// The watermark store: a new file's predefined watermarks read back by crudini, its marks
// between writes, id hand-out and its limit, the walk over the names, deletion, the macro id and
// a text saved over a bitmap section.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CTxtWaterMark.h"
#include "TextResourceLoader.h"
#include "UTF8Ini.h"
#include "WatermarkStore.h"
#include "TempRoot.h"
#include "tlmwin/files.h"
#include "tlmwin/paths.h"

namespace {

using tlm::testing::RunTool;

constexpr char16_t kFile[] = u"C:\\Users\\wm\\AppData\\Roaming\\Talmo\\TlmWmV5.ini";

struct StoreFixture : ::testing::Test {
  StoreFixture() {
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    std::filesystem::create_directories(Linux().parent_path());
  }
  std::filesystem::path Linux() const { return tlm::platform::MapPath(kFile); }
  // One key as Debian's crudini reads it from the file on disk.
  std::string Crudini(std::string const& section, std::string const& key) const {
    auto value = RunTool({"crudini", "--get", Linux().string(), section, key});
    if (!value) return "<missing>";
    while (!value->empty() && value->back() == '\n') value->pop_back();
    return *value;
  }
  std::string Bytes() const {
    std::ifstream in(Linux(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    SetFileAttributesW(kFile, FILE_ATTRIBUTE_NORMAL);
    UTF8Ini().WritePrivateProfileStringW(section, key, value, kFile);
  }
  tlm::testing::TempRoot root;
};

// The three watermarks of a new file and its store-wide keys, as an outside INI reader sees them.
TEST_F(StoreFixture, NewFileHoldsThreePredefinedWatermarks) {
  ASSERT_EQ(Add3PreExistingWm(kFile), 3);
  EXPECT_EQ(Crudini("General", "NextID"), "4");
  EXPECT_EQ(Crudini("General", "Version"), "1");
  char const* names[] = {"CONFIDENTIAL", "DRAFT", "COPY"};
  for (int id = 1; id <= 3; ++id) {
    std::string const s = std::to_string(id);
    SCOPED_TRACE(s);
    struct {
      char const* key;
      std::string value;
    } const rows[] = {{"Version", "4"},  {"Density", "25"},       {"FontEscapement", "450"},
                      {"FontHeight", "72"}, {"FontFaceName", "Arial"}, {"Red", "0"},
                      {"Green", "0"},    {"Blue", "255"},         {"PaperID", "1"},
                      {"PaperX_in10thMm", "2159"}, {"PaperY_in10thMm", "2794"}, {"Portrait", "1"},
                      {"Text", names[id - 1]},     {"Name", names[id - 1]}};
    for (auto const& row : rows) EXPECT_EQ(Crudini(s, row.key), row.value) << row.key;
  }
  EXPECT_EQ(Add3PreExistingWm(u""), 0);
}

// Between writes the file is hidden and read-only: the owner may not write it.
TEST_F(StoreFixture, FileIsOwnerReadOnlyBetweenWrites) {
  Add3PreExistingWm(kFile);
  struct stat st {};
  ASSERT_EQ(::stat(Linux().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  DWORD const attributes = GetFileAttributesW(kFile);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  xWmDelete(kFile, 1);
  ASSERT_EQ(::stat(Linux().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(Crudini("1", "Name"), "<missing>");
}

// "NextID" at 65536: every new save fails and the file stays as it was.
TEST_F(StoreFixture, IdsRunOutWithNothingWritten) {
  Put(u"General", u"NextID", u"65536");
  std::string const before = Bytes();
  for (int attempt = 0; attempt < 2; ++attempt) {
    CTxtWaterMark mark(CWaterMark::kNewId, kFile, nullptr, false);
    mark.SetText(u"late");
    EXPECT_EQ(mark.Save(), 0);
    EXPECT_EQ(mark.GetID(), CWaterMark::kNewId);
  }
  EXPECT_EQ(Bytes(), before);
  CTxtWaterMark unset;
  EXPECT_EQ(unset.Save(), 0);  // no id at all
}

// The walk from id 0 over the names: first name, next id, blanks for empty names, newer
// sections stepped over but not named.
TEST_F(StoreFixture, FindWatermarkWalksTheFile) {
  Add3PreExistingWm(kFile);
  Put(u"2", u"Name", u"");
  Put(u"5", u"Name", u"future");
  Put(u"5", u"Version", u"5");
  Put(u"General", u"NextID", u"6");
  struct {
    int id;
    std::u16string name;
    int next;
  } const cases[] = {
      {0, u"", 1}, {1, u"CONFIDENTIAL", 2}, {2, u" ", 3}, {3, u"COPY", 5}, {5, u"", -2}, {4, u"", 5},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    WCHAR name[256] = {u'x'};
    int next = 99;
    EXPECT_EQ(xWmFindWatermark(kFile, c.id, name, 256, &next), 1);
    EXPECT_EQ(std::u16string(name), c.name);
    EXPECT_EQ(next, c.next);
  }
  WCHAR small[255];
  int next = 0;
  EXPECT_EQ(xWmFindWatermark(kFile, 0, small, 255, &next), 0);
  EXPECT_EQ(next, -2);
  EXPECT_EQ(xWmFindWatermark(kFile, 0, small, 255, nullptr), 0);
}

// A "NextID" past the last id the store hands out ends the walk there: the walk reads the file
// once per id, so an edited "NextID" of two thousand million would never end.
TEST_F(StoreFixture, FindWatermarkStopsAtTheLastIdTheStoreHandsOut) {
  Add3PreExistingWm(kFile);
  Put(u"General", u"NextID", u"2000000000");
  auto const start = std::chrono::steady_clock::now();
  WCHAR name[256];
  int next = 99;
  EXPECT_EQ(xWmFindWatermark(kFile, 3, name, 256, &next), 1);
  EXPECT_EQ(next, -2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The walk on a file with fewer than two ids answers at once.
TEST_F(StoreFixture, FindWatermarkOnAMissingFile) {
  WCHAR name[256];
  int next = 0;
  EXPECT_EQ(xWmFindWatermark(kFile, 0, name, 256, &next), 1);
  EXPECT_EQ(next, -2);
  EXPECT_EQ(name[0], 0);
}

// Ids are never reused: after deleting 2 a new watermark gets 4.
TEST_F(StoreFixture, DeletedIdsAreNotReused) {
  Add3PreExistingWm(kFile);
  EXPECT_EQ(xWmDelete(kFile, 2), 1);
  EXPECT_EQ(xWmGetType(kFile, 2), XWMTYPE_BITMAP);  // a missing section counts as a bitmap
  CTxtWaterMark mark(CWaterMark::kNewId, kFile, nullptr, false);
  mark.SetText(u"fourth");
  ASSERT_EQ(mark.Save(), 1);
  EXPECT_EQ(mark.GetID(), 4);
  EXPECT_EQ(Crudini("General", "NextID"), "5");
  EXPECT_EQ(xWmDelete(kFile, 0), 0);
  EXPECT_EQ(xWmDelete(nullptr, 1), 0);
}

// The macro id: out-of-range values become 23456, and 23456 is the default.
TEST_F(StoreFixture, MacroIdStaysInRange) {
  EXPECT_EQ(xWmGetMacroId(kFile), 23456);
  struct {
    int given, stored;
  } const cases[] = {{0, 23456}, {40000, 23456}, {-5, 23456}, {1, 1}, {32767, 32767}, {700, 700}};
  for (auto const& c : cases) {
    xWmSetMacroId(kFile, c.given);
    EXPECT_EQ(xWmGetMacroId(kFile), c.stored) << c.given;
  }
  EXPECT_EQ(xWmGetMacroId(nullptr), 23456);
}

// A text saved under a bitmap's id leaves no key of the bitmap behind.
TEST_F(StoreFixture, TextOverBitmapRemovesBitmapKeys) {
  Put(u"General", u"NextID", u"2");
  Put(u"1", u"BmpFile", u"C:\\logo.bmp");
  Put(u"1", u"Scale", u"50");
  Put(u"1", u"Name", u"logo");
  EXPECT_EQ(xWmGetType(kFile, 1), XWMTYPE_BITMAP);
  CTxtWaterMark mark(1, kFile, nullptr, false);
  EXPECT_TRUE(mark.GetName().IsEmpty());  // a bitmap section is not loaded into a text object
  mark.SetName(u"logo text");
  mark.SetText(u"now text");
  ASSERT_EQ(mark.Save(), 1);
  EXPECT_EQ(xWmGetType(kFile, 1), XWMTYPE_TEXT);
  EXPECT_EQ(Crudini("1", "BmpFile"), "<missing>");
  EXPECT_EQ(Crudini("1", "Scale"), "<missing>");
  EXPECT_EQ(Crudini("1", "Text"), "now text");
  EXPECT_EQ(xWmGetStrFromIni(u"Name", 1, kFile), CXString(u"logo text"));
  EXPECT_EQ(xWmGetIntFromIni(u"Version", 1, kFile), 4);
  EXPECT_EQ(xWmGetIntFromIni(u"Version", 0, kFile), -1);
  EXPECT_EQ(xWmGetType(nullptr, 1), XWMTYPE_NONE);
  EXPECT_EQ(xWmGetType(kFile, 0), XWMTYPE_NONE);
}

// Loading keeps the limits of the keys: long texts cut, formats above 7 and odd switches read as 0.
TEST_F(StoreFixture, LoadingAppliesKeyLimits) {
  Put(u"General", u"NextID", u"2");
  std::u16string const longText(300, u'w');
  Put(u"1", u"Text", longText.c_str());
  Put(u"1", u"FontFaceName", u"An Extremely Long Face Name Beyond Limits");
  Put(u"1", u"TimeStampFormat", u"8");
  Put(u"1", u"DateTimeAutoUpdate", u"2");
  Put(u"1", u"FontEscapement", u"3650");
  CTxtWaterMark mark(1, kFile, nullptr, false);
  EXPECT_EQ(mark.GetText().GetLength(), 255);
  EXPECT_EQ(CXString(mark.GetLogFont().lfFaceName).GetLength(), 31);
  EXPECT_EQ(mark.GetTimeStampFormat(), 0);
  EXPECT_EQ(mark.GetDateTimeAutoUpdate(), 0);
  EXPECT_EQ(mark.GetLogFont().lfEscapement, 50);
}

// Writers that save at once, as several programs adding watermarks do: every save gets its own
// id, and each section holds one save's keys only.
TEST_F(StoreFixture, SavesAtOnceKeepEveryWatermarkWhole) {
  constexpr int kWriters = 12;
  std::vector<std::thread> writers;
  std::vector<int> saved(kWriters, 0);
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([w, &saved] {
      CTxtWaterMark mark;
      mark.SetFilePath(kFile);
      mark.SetID(CWaterMark::kNewId);
      CXString text;
      text.Format(u"mark %d", w);
      mark.SetText(text);
      mark.SetName(text);
      mark.SetDensity(w + 1);
      saved[static_cast<std::size_t>(w)] = mark.Save();
    });
  for (auto& writer : writers) writer.join();
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(saved[static_cast<std::size_t>(w)], 1) << w;
  EXPECT_EQ(Crudini("General", "NextID"), std::to_string(kWriters + 1));
  std::vector<bool> seen(kWriters, false);
  for (int id = 1; id <= kWriters; ++id) {
    SCOPED_TRACE(id);
    std::string const text = Crudini(std::to_string(id), "Text");
    ASSERT_EQ(text.rfind("mark ", 0), 0u) << text;
    int const w = std::stoi(text.substr(5));
    ASSERT_TRUE(w >= 0 && w < kWriters);
    EXPECT_FALSE(seen[static_cast<std::size_t>(w)]) << "two sections of one save";
    seen[static_cast<std::size_t>(w)] = true;
    EXPECT_EQ(Crudini(std::to_string(id), "Name"), text);
    EXPECT_EQ(Crudini(std::to_string(id), "Density"), std::to_string(w + 1)) << "another save's density";
  }
}

}  // namespace
