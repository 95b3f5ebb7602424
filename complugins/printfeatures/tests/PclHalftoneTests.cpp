// The choice of a job's halftone matrix: the family tables, the settings files and their cache,
// the printer's test override and the default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PclHalftone.h"
#include "PclHalftoneMatrices.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

// Checks which halftone matrix a print job ends up with, and where it came from. Most tests build
// a job, pass it to SelectHalftoneForJob and compare sizes, bytes and source with a known matrix,
// a small XML settings file or data stored on a printer. A null printer handle keeps the override
// out of play, and a job without a settings file is decided by the family tables or the default.
// Settings files are also parsed directly through ReadSettingsFile, which bypasses the cache.
// Cached results are found by a key made from the job's fields, so tests that use several files
// must vary one of those fields.
constexpr std::uint64_t kHpgl2 = 0x80;
// In the cache key 0x80 shows up as PCL5 and 0x40 as PCL6. A settings file is searched under the
// element for the job's language, so a 0x80 job needs a PCL5 element.
constexpr std::uint64_t kPclXl = 0x40;

// Sets the fields the family tables look at and leaves the rest at the defaults of PclHalftoneJob.
// The expectations lean on those defaults: a job built here is a monochrome print job with the
// halftone name ms-normal, and it names no settings file.
PclHalftoneJob Job(int family, char16_t const* product, std::uint64_t pdl) {
  PclHalftoneJob job;
  job.controllerFamily = family;
  job.productUniqueId = product;
  job.pdlFlags = pdl;
  job.resolutionName = u"600 x 600";
  return job;
}

// The bytes of a built-in matrix, its top-left `x` x `y` block.
ByteBuffer Block(char const* name, int x, int y) {
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value. An unknown name is therefore reported here and yields an empty buffer.
  PclHalftoneMatrix const* matrix = FindPclHalftoneMatrix(name);
  EXPECT_NE(matrix, nullptr) << name;
  ByteBuffer bytes;
  if (!matrix) return bytes;
  // Rows are sizeX bytes apart in the source whatever width is asked for. The halved default is
  // the 128 x 128 corner of a 256-wide matrix: row 1 starts at byte 256, not 128. The caller must
  // keep x and y within the matrix.
  for (int row = 0; row < y; ++row)
    bytes.insert(bytes.end(), matrix->bytes + row * matrix->sizeX, matrix->bytes + row * matrix->sizeX + x);
  return bytes;
}

class PclHalftoneTest : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
};

TEST_F(PclHalftoneTest, FamilyTablesGiveSizesMatrixAndSource) {
  struct Case {
    char const* what;
    PclHalftoneJob job;
    int x, y;
    char const* matrix;  // null: no matrix at all
    PclHalftoneSource source;
  };
  // The job is taken by value, so a row's change stays in that row's copy.
  auto with = [](PclHalftoneJob job, auto change) {
    change(job);
    return job;
  };
  // The inner lambda captures ppm by copy because it runs after the outer call has returned.
  auto const speed = [](int ppm) { return [ppm](PclHalftoneJob& j) { j.ratedSpeed = ppm; }; };
  using S = PclHalftoneSource;
  // Rows that differ in one input mark the borders of a rule. QKAD gets base A at 45 and base B at
  // 50, while QKAE gets base A even at 99. QKAC at 100 matches no entry and drops to the default,
  // which is 256 x 256 on PCL XL and its 128 x 128 corner on HP-GL/2.
  std::vector<Case> const cases = {
      {"Z109 on HP-GL/2", Job(8430, u"Z109", kHpgl2), 96, 96, "pcl5-96-normal", S::FamilyTable},
      {"Z109 takes ms-normal whatever the value",
       with(Job(8430, u"Z109", kHpgl2), [](auto& j) { j.halftoneName = u"ms-hi-contrast"; }), 96, 96,
       "pcl5-96-normal", S::FamilyTable},
      {"Z109 has no PCL XL matrix: the default", Job(8430, u"Z109", kPclXl), 256, 256, "pcl6-256-normal", S::Default},
      {"another 8430 product: the default, halved", Job(8430, u"Z110", kHpgl2), 128, 128, "pcl5-256-normal",
       S::Default},
      // Family 8431: fax by output quality, print jobs by product and rated speed.
      {"fax standard", with(Job(8431, u"QKAC", kHpgl2), [](auto& j) { j.fax = true; j.outputQuality = 8111; }), 16,
       16, "fax-0", S::FamilyTable},
      {"fax fine, hi-brightness",
       with(Job(8431, u"QKAC", kHpgl2),
            [](auto& j) { j.fax = true; j.outputQuality = 8112; j.halftoneName = u"ms-hi-brightness"; }),
       16, 16, "fax-3", S::FamilyTable},
      {"fax other quality", with(Job(8431, u"QKAC", kPclXl), [](auto& j) { j.fax = true; }), 16, 16, "fax-4",
       S::FamilyTable},
      {"QKAD at 45: base A", with(Job(8431, u"QKAD", kHpgl2), speed(45)), 16, 16, "pcl5-16-normal", S::FamilyTable},
      {"QKAD at 50: base B", with(Job(8431, u"QKAD", kHpgl2), speed(50)), 16, 16, "pcl5-16b-normal",
       S::FamilyTable},
      {"QKAR at 55, PCL XL: base A", with(Job(8431, u"QKAR", kPclXl), speed(55)), 16, 16, "pcl6-16-normal",
       S::FamilyTable},
      {"QKAE at any speed: base A", with(Job(8431, u"QKAE", kHpgl2), speed(99)), 16, 16, "pcl5-16-normal",
       S::FamilyTable},
      {"QKAC at 30: low 16", with(Job(8431, u"QKAC", kHpgl2), speed(30)), 16, 16, "pcl5-16b-normal",
       S::FamilyTable},
      {"QKAO at 50: middle 16", with(Job(8431, u"QKAO", kHpgl2), speed(50)), 16, 16, "pcl5-16c-normal",
       S::FamilyTable},
      {"QKAP at 90: high 16", with(Job(8431, u"QKAP", kHpgl2), speed(90)), 16, 16, "pcl5-16x16h-normal",
       S::FamilyTable},
      {"QKAC at 40 in 1200 x 1200 x 3: middle 24",
       with(Job(8431, u"QKAC", kHpgl2), [](auto& j) { j.ratedSpeed = 40; j.resolutionName = u"1200 x 1200 x 3"; }),
       24, 24, "pcl5-24b-normal", S::FamilyTable},
      {"QKAC at 65 in 1200 x 1200 x 3: high 24 x 16",
       with(Job(8431, u"QKAC", kHpgl2), [](auto& j) { j.ratedSpeed = 65; j.resolutionName = u"1200 x 1200 x 3"; }),
       24, 16, "pcl5-24x16-normal", S::FamilyTable},
      {"QKAC at 100: no entry, the default", with(Job(8431, u"QKAC", kHpgl2), speed(100)), 128, 128,
       "pcl5-256-normal", S::Default},
      {"QKAF has no entry", with(Job(8431, u"QKAF", kPclXl), speed(45)), 256, 256, "pcl6-256-normal", S::Default},
      // Family 8432: one 12 x 8 entry, PCL5 only.
      {"8432 on HP-GL/2", Job(8432, u"QKBA", kHpgl2), 12, 8, "pcl5-12x8-normal", S::FamilyTable},
      {"8432 hi-contrast", with(Job(8432, u"QKBA", kHpgl2), [](auto& j) { j.halftoneName = u"ms-hi-contrast"; }), 12,
       8, "pcl5-12x8-hi-contrast", S::FamilyTable},
      {"8432 on PCL XL: the default", Job(8432, u"QKBA", kPclXl), 256, 256, "pcl6-256-normal", S::Default},
      {"8433: the default", Job(8433, u"QKAA", kHpgl2), 128, 128, "pcl5-256-normal", S::Default},
      // Family 8434: the large entry for QKAA only, halved on HP-GL/2.
      {"8434 QKAA on HP-GL/2", Job(8434, u"QKAA", kHpgl2), 128, 128, "pcl5-256-normal", S::FamilyTable},
      {"8434 QKAA on PCL XL", Job(8434, u"QKAA", kPclXl), 256, 256, "pcl6-256-normal", S::FamilyTable},
      {"8434 QKAB: the default", Job(8434, u"QKAB", kPclXl), 256, 256, "pcl6-256-normal", S::Default},
      // A colour job uses no family table.
      {"colour job", with(Job(8432, u"QKBA", kHpgl2), [](auto& j) { j.monochrome = false; }), 128, 128,
       "pcl5-256-normal", S::Default},
      // The default has only ms-normal matrices: another value finds none.
      {"default with hi-brightness",
       with(Job(8433, u"QKAA", kPclXl), [](auto& j) { j.halftoneName = u"ms-hi-brightness"; }), 0, 0, nullptr,
       S::None},
  };
  for (Case const& c : cases) {
    // With neither a printer nor a settings file, the answer can come only from the tables or the
    // default.
    PclHalftoneChoice const choice = PclHalftone::SelectHalftoneForJob(nullptr, c.job);
    EXPECT_EQ(choice.sizeX, c.x) << c.what;
    EXPECT_EQ(choice.sizeY, c.y) << c.what;
    EXPECT_EQ(choice.source, c.source) << c.what;
    // Sizes and buffer must agree in all rows: 24 x 16 means 384 bytes, and the row without a
    // matrix means 0 x 0 and an empty buffer.
    EXPECT_EQ(choice.bytes.size(), static_cast<std::size_t>(c.x * c.y)) << c.what;
    if (c.matrix) {
      EXPECT_EQ(choice.bytes, Block(c.matrix, c.x, c.y)) << c.what;
    }
    // A key is handed back for a choice read from a settings file, so here it must stay empty.
    EXPECT_TRUE(choice.cacheKey.IsEmpty()) << c.what;
  }
}

// The key joins product, language, halftone name, fax or print, print quality, resolution, output
// quality, speed and application with underscores. A field that can change the choice but is
// missing from the key would let one job receive another job's cached matrix.
TEST_F(PclHalftoneTest, CacheKeyNamesEveryInput) {
  PclHalftoneJob job = Job(8431, u"QKAC", kHpgl2);
  job.fax = true;
  job.printQualityName = u"high";
  job.resolutionName = u"1200 x 1200 x 3";
  job.outputQualityName = u"fine";
  job.ratedSpeed = 55;
  job.applicationName = u"WINWORD.EXE";
  EXPECT_EQ(std::u16string(PclHalftone::CacheKey(job)), u"QKAC_PCL5_ms-normal_fax_high_1200 x 1200 x 3_fine_55_WINWORD.EXE");
  // Three inputs change and exactly three parts of the key follow: PCL5 to PCL6, fax to print, and
  // the halftone name. The others keep their text and place.
  job.pdlFlags = kPclXl;
  job.fax = false;
  job.halftoneName = u"ms-hi-contrast";
  EXPECT_EQ(std::u16string(PclHalftone::CacheKey(job)),
            u"QKAC_PCL6_ms-hi-contrast_print_high_1200 x 1200 x 3_fine_55_WINWORD.EXE");
}

// ---- Settings files --------------------------------------------------------------------------

std::string Settings(std::string const& switches, std::string const& sets) {
  // The sets always sit below PCL5 and ms-normal, so only an HP-GL/2 job with the halftone name
  // ms-normal can reach them.
  return "<?xml version=\"1.0\"?>\n<Halftones><HalftoneSettings>" + switches +
         "</HalftoneSettings><Languages><PCL5><ms-normal>" + sets + "</ms-normal></PCL5></Languages></Halftones>\n";
}

// Sizes and array go in as given, without a check, so that a test can also write sizes the reader
// must refuse. The `tests` text holds the condition elements and may be empty, which makes a set
// that passes for any job.
std::string Set(std::string const& tests, int x, int y, std::string const& array) {
  return "<HalftoneSet>" + tests + "<HalftoneSizeX>" + std::to_string(x) + "</HalftoneSizeX><HalftoneSizeY>" +
         std::to_string(y) + "</HalftoneSizeY><HalftoneArray>" + array + "</HalftoneArray></HalftoneSet>";
}

// Adds real files in the test's root for the tests that go through SelectHalftoneForJob. Needs
// xmllint on the path.
class HalftoneSettingsFileTest : public PclHalftoneTest {
 protected:
  /// Writes the fixture, has xmllint confirm it is well-formed, and answers its path.
  std::string Write(std::string const& name, std::string const& text) {
    std::string const path = root_.Path().string() + "/halftone settings " + name + ".xml";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before xmllint opens the file.
    std::ofstream(path, std::ios::binary) << text;
    // The quotes are needed because the file name contains blanks.
    std::string const command = "xmllint --noout '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    return path;
  }
};

TEST_F(HalftoneSettingsFileTest, SwitchesChooseTheFirstSetThatPasses) {
  // The 4 x 4 sets are told apart by their first cell.
  auto four = [](int first) { return Set("", 4, 4, "{" + std::to_string(first) + ",0x10,010,3}"); };
  // A single number is enough for a 4 x 4 set: the reader fills the other 15 cells with zero.
  auto speedSet = [](std::string const& speeds, int first) {
    return Set("<tlmd-rated-speed>" + speeds + "</tlmd-rated-speed>", 4, 4, std::to_string(first));
  };
  auto resolutionSet = [](std::string const& name, int first) {
    return Set("<tlmd-ms-resolution>" + name + "</tlmd-ms-resolution>", 4, 4, std::to_string(first));
  };
  struct Case {
    char const* what;
    std::string file;
    int ratedSpeed;
    int first;  // first cell of the chosen set; -1: none, the default
  };
  std::string const speedOn = "<UseRatedSpeedHalftones>Yes</UseRatedSpeedHalftones>";
  // With 45,55 in the first set and a job at 50, that set is skipped and the unconditional one
  // gives 2. The lower-case "yes" row expects 2 for the same reason; a switch read as off would
  // give 1, as the "No" row shows. The nested row proves that the search goes down into other
  // elements: 60 fails in the first group, 50 passes in the second.
  std::vector<Case> const cases = {
      {"speeds 45,55 at 55", Settings(speedOn, speedSet("45,55", 1) + four(2)), 55, 1},
      {"speeds 45,55 at 50", Settings(speedOn, speedSet("45,55", 1) + four(2)), 50, 2},
      {"speeds 45,55 at 50, nothing after", Settings(speedOn, speedSet("45,55", 1)), 50, -1},
      {"any at 50", Settings(speedOn, speedSet("any", 3) + four(2)), 50, 3},
      {"switch in lower case is on", Settings("<UseRatedSpeedHalftones>yes</UseRatedSpeedHalftones>",
                                              speedSet("45, 55", 1) + four(2)), 50, 2},
      {"switch off: the first set", Settings("<UseRatedSpeedHalftones>No</UseRatedSpeedHalftones>",
                                             speedSet("45,55", 1) + four(2)), 50, 1},
      {"resolution name compared with case",
       Settings("<UsePrintResolutionHalftones>YES</UsePrintResolutionHalftones>",
                resolutionSet("1200 X 1200 X 3", 4) + resolutionSet("1200 x 1200 x 3", 5)), 50, 5},
      {"nested sets in document order",
       Settings(speedOn, "<Group>" + speedSet("60", 1) + "</Group><Group>" + speedSet("50", 6) + "</Group>"), 50, 6},
  };
  int index = 0;
  for (Case const& c : cases) {
    PclHalftoneJob job = Job(8432, u"QKBA", kHpgl2);
    job.ratedSpeed = c.ratedSpeed;
    job.resolutionName = u"1200 x 1200 x 3";
    // Several rows share speed, resolution and product, and the path is not among the parts
    // CacheKey joins. Without a distinct application name, a later row could be answered with an
    // earlier row's matrix.
    job.applicationName = CXString(c.what);  // a key of its own for each file
    job.settingsFile = CXString(Write(std::to_string(++index), c.file).c_str());
    PclHalftoneChoice const choice = PclHalftone::SelectHalftoneForJob(nullptr, job);
    // Without a settings file this family and product get 12 x 8 from the family table. With a
    // file in which no set passes, the expected result is the default instead, 128 x 128 on
    // HP-GL/2.
    if (c.first < 0) {
      EXPECT_EQ(choice.source, PclHalftoneSource::Default) << c.what;
      EXPECT_EQ(choice.sizeX, 128) << c.what;
      continue;
    }
    EXPECT_EQ(choice.source, PclHalftoneSource::SettingsFile) << c.what;
    // Fatal, because the next check indexes the buffer and must not run on an empty one.
    ASSERT_EQ(choice.bytes.size(), 16u) << c.what;
    EXPECT_EQ(choice.bytes[0], c.first) << c.what;
    EXPECT_FALSE(choice.cacheKey.IsEmpty()) << c.what;
  }
}

TEST_F(HalftoneSettingsFileTest, ArrayNumbersAndOutputSizes) {
  // Seven numbers with mixed separators: 0x1FF is 511 and keeps its low byte 0xFF, 010 is octal 8,
  // and 300 becomes 300 - 256 = 44. The closing brace does not end the list, so the three nines
  // count too.
  std::string const array = "{ 0x1FF, 010,\t7\r\n 300 } 9 9 9";
  struct Case {
    char const* what;
    std::string extra;
    int x, y;
    std::vector<unsigned char> head;
  };
  // The output sizes, where present, decide the reported size and the buffer length. Output 4 x 2
  // keeps the first 8 of 16 cells; output X 8 alone gives 8 x 4, so 32 bytes. `head` lists only
  // the leading bytes and must not be longer than the result.
  std::vector<Case> const cases = {
      {"C notation, low bytes, zero fill", "", 4, 4, {0xFF, 8, 7, 44, 9, 9, 9, 0}},
      {"output sizes cut", "<HalftoneOutputSizeX>4</HalftoneOutputSizeX><HalftoneOutputSizeY>2</HalftoneOutputSizeY>",
       4, 2, {0xFF, 8, 7, 44, 9, 9, 9, 0}},
      {"output X alone keeps Y", "<HalftoneOutputSizeX>8</HalftoneOutputSizeX>", 8, 4, {0xFF, 8, 7, 44}},
  };
  for (Case const& c : cases) {
    std::string const text = Settings("", "<HalftoneSet>" + c.extra +
                                              "<HalftoneSizeX>4</HalftoneSizeX><HalftoneSizeY>4</HalftoneSizeY>"
                                              "<HalftoneArray>" + array + "</HalftoneArray></HalftoneSet>");
    ByteBuffer bytes;
    int x = 0, y = 0;
    PclHalftoneJob const job = Job(8432, u"QKBA", kHpgl2);
    ASSERT_TRUE(PclHalftone::ReadSettingsFile(reinterpret_cast<unsigned char const*>(text.data()), text.size(), job,
                                              bytes, x, y))
        << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(c.x * c.y)) << c.what;
    EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), bytes.begin())) << c.what;
  }
}

TEST_F(HalftoneSettingsFileTest, BrokenOrHostileTextGivesNothing) {
  // A valid set, so that in the rows using it the fault lies in the text around it.
  std::string const good = Set("", 4, 4, "1");
  // The cut after 60 bytes falls inside the closing HalftoneSettings tag. Sizes 3 and 257 lie just
  // outside the range 4 to 256. The PCL6 row is well-formed but has nothing for an HP-GL/2 job,
  // and the entity row must fail outright instead of giving a matrix without the entity's text.
  std::vector<std::pair<char const*, std::string>> const cases = {
      {"empty", ""},
      {"truncated", Settings("", good).substr(0, 60)},
      {"size 3", Settings("", Set("", 3, 4, "1"))},
      {"size 257", Settings("", Set("", 257, 4, "1"))},
      {"no language element", "<Halftones><PCL6><ms-normal>" + good + "</ms-normal></PCL6></Halftones>"},
      {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE h [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                          "<h><PCL5><ms-normal><HalftoneSet><HalftoneSizeX>4</HalftoneSizeX><HalftoneSizeY>4"
                          "</HalftoneSizeY><HalftoneArray>&e;</HalftoneArray></HalftoneSet></ms-normal></PCL5></h>"},
  };
  for (auto const& [what, text] : cases) {
    // The outputs start out filled, so the checks below can tell results that were cleared from
    // results that were never touched.
    ByteBuffer bytes(3, 1);
    int x = 1, y = 1;
    EXPECT_FALSE(PclHalftone::ReadSettingsFile(reinterpret_cast<unsigned char const*>(text.data()), text.size(),
                                               Job(8432, u"QKBA", kHpgl2), bytes, x, y))
        << what;
    EXPECT_TRUE(bytes.empty()) << what;
    EXPECT_EQ(x + y, 0) << what;
  }
}

TEST_F(HalftoneSettingsFileTest, SecondCallIsServedFromTheCache) {
  std::string const path = Write("cached", Settings("", Set("", 4, 4, "5")));
  PclHalftoneJob job = Job(8432, u"QKBA", kHpgl2);
  job.settingsFile = CXString(path.c_str());
  PclHalftoneChoice const first = PclHalftone::SelectHalftoneForJob(nullptr, job);
  // The file now holds an 8 x 8 set under the same path. Getting 4 x 4 again proves that the
  // second call did not read it, and also that a changed file goes unnoticed while the key stays
  // the same.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << Settings("", Set("", 8, 8, "6"));
  PclHalftoneChoice const second = PclHalftone::SelectHalftoneForJob(nullptr, job);
  EXPECT_EQ(second.sizeX, 4);
  EXPECT_EQ(second.bytes, first.bytes);
  job.applicationName = u"OTHER.EXE";  // another key reads the file again
  EXPECT_EQ(PclHalftone::SelectHalftoneForJob(nullptr, job).sizeX, 8);
}

// ---- Test override ---------------------------------------------------------------------------

class HalftoneOverrideTest : public PclHalftoneTest {
 protected:
  // A failed ASSERT in this helper leaves only the helper, not the test that called it. The cast
  // is needed because the call takes a non-const name.
  void SetDword(char16_t const* name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(printer_.Get(), const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&value),
                              sizeof value),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void SetData(std::size_t count) {
    std::vector<BYTE> data(count);
    // A varying pattern, so that comparing bytes means something: cell 36 is 252, and cell 37
    // wraps from 259 to 3.
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(SetPrinterDataW(printer_.Get(), const_cast<LPWSTR>(u"TestHalftone_Data"), REG_BINARY, data.data(),
                              static_cast<DWORD>(count)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  /// The record of the bytes in use: (type, bytes).
  std::pair<DWORD, std::vector<BYTE>> Record() {
    DWORD type = 0, needed = 0;
    // The first call passes no buffer and only learns the size; the second fetches the bytes. If
    // the value does not exist, `needed` stays 0 and the result is empty, which
    // AbsentEnableWritesNoRecord relies on.
    GetPrinterDataW(printer_.Get(), const_cast<LPWSTR>(u"TestHalftoneOutput_Actual_Data_Used"), &type, nullptr, 0,
                    &needed);
    std::vector<BYTE> bytes(needed);
    GetPrinterDataW(printer_.Get(), const_cast<LPWSTR>(u"TestHalftoneOutput_Actual_Data_Used"), &type, bytes.data(),
                    needed, &needed);
    return {type, bytes};
  }
  // Declared in the derived class, so it is created after root_ and destroyed before it.
  tlm::testing::TestPrinter printer_{u"Halftone Printer", u"Halftone Driver"};
};

TEST_F(HalftoneOverrideTest, ValueOneReplacesOnlyWithValidSizesAndData) {
  struct Case {
    DWORD x, y;
    std::size_t data;
    bool replaces;
  };
  // Both sizes must lie within 4 to 256 and the data must be exactly x * y bytes. The rows with a
  // bad size carry matching data, 257 x 4 with 1028 bytes for instance, so the size alone is the
  // reason for refusal. For 8 x 8, 63 and 65 bytes miss the required 64 by one on either side.
  Case const cases[] = {
      {3, 4, 12, false}, {4, 4, 16, true}, {256, 4, 1024, true}, {257, 4, 1028, false},
      {4, 3, 12, false}, {8, 8, 63, false}, {8, 8, 65, false},   {256, 256, 65536, true},
  };
  // All rows use the same printer, so a refused row must also replace the record of the row before
  // it: 257 x 4 follows an accepted 1024-byte matrix and still has to show 96 bytes.
  for (Case const& c : cases) {
    SetDword(u"TestHalftone_Enable", 1);
    SetDword(u"TestHalftone_SizeX", c.x);
    SetDword(u"TestHalftone_SizeY", c.y);
    SetData(c.data);
    PclHalftoneChoice const choice = PclHalftone::SelectHalftoneForJob(printer_.Get(), Job(8432, u"QKBA", kHpgl2));
    std::string const what = std::to_string(c.x) + " x " + std::to_string(c.y) + ", " + std::to_string(c.data);
    // Read after the selection, which is what writes the record.
    auto const [type, recorded] = Record();
    if (c.replaces) {
      EXPECT_EQ(choice.source, PclHalftoneSource::Override) << what;
      EXPECT_EQ(choice.sizeX, static_cast<int>(c.x)) << what;
      EXPECT_EQ(choice.sizeY, static_cast<int>(c.y)) << what;
      EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY)) << what;
      EXPECT_EQ(std::vector<BYTE>(choice.bytes.begin(), choice.bytes.end()), recorded) << what;
    } else {
      // The family table's 12 x 8 stays in use and is what the record shows.
      EXPECT_EQ(choice.source, PclHalftoneSource::FamilyTable) << what;
      EXPECT_EQ(choice.sizeX, 12) << what;
      EXPECT_EQ(recorded.size(), 96u) << what;
    }
  }
}

// Value 2 discards even the default matrix this family would get, for both languages. The record
// then changes type, from the binary matrix to a text.
TEST_F(HalftoneOverrideTest, ValueTwoLeavesTheBufferEmptyAsTheRecordSays) {
  SetDword(u"TestHalftone_Enable", 2);
  for (std::uint64_t pdl : {kHpgl2, kPclXl}) {
    PclHalftoneChoice const choice = PclHalftone::SelectHalftoneForJob(printer_.Get(), Job(8433, u"QKAA", pdl));
    EXPECT_TRUE(choice.bytes.empty());
    EXPECT_EQ(choice.sizeX, 0);
    EXPECT_EQ(choice.sizeY, 0);
    auto const [type, recorded] = Record();
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Built from a bare pointer, so the recorded bytes must include the terminating zero.
    std::u16string const text(reinterpret_cast<char16_t const*>(recorded.data()));
    EXPECT_EQ(text, u"Unidrv used a default halftone, not a Talmo custom halftone.");
  }
}

// The printer is new and TestHalftone_Enable was never set on it. Having a printer handle must
// then neither change the choice nor leave a record behind.
TEST_F(HalftoneOverrideTest, AbsentEnableWritesNoRecord) {
  PclHalftoneChoice const choice = PclHalftone::SelectHalftoneForJob(printer_.Get(), Job(8433, u"QKAA", kHpgl2));
  EXPECT_EQ(choice.source, PclHalftoneSource::Default);
  EXPECT_TRUE(Record().second.empty());
}

}  // namespace
