// The cover-sheet stream: FindPattern forwards, backwards and with wildcard bytes, and the page
// body cut out of PostScript, PCL and PCL XL job files (the PCL ones made by Ghostscript) and
// wrapped with the watermark pieces for each draw mode and watermark kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "LanFaxVerticalFeature.h"
#include "TempRoot.h"
#include "WatermarkMacro.h"
#include "tlmwin/paths.h"
#include "tlmwin/windows.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The draw mode and watermark kind are passed to AssembleCoverSheetStream. The tests give 0 as the
// kind, together with a null macro, when a job has no watermark.
constexpr LONG kBackground = 7170, kForeground = 7171, kBlended = 7172;
constexpr LONG kBitmapWatermark = 7201, kTextWatermark = 7202;
constexpr std::uint64_t kPostScript = 0x200, kPcl = 0x80, kPclXl = 0x40;

TEST(FindPattern, ForwardsBackwardsWildcardsAndBounds) {
  // The sv suffix takes the length from the literal, so the 0 byte and the c after it stay in the
  // data. "abc" lies at 0 and 4, Y at 7, and the last c at 11.
  std::string_view const data = "abcXabcYab\0c"sv;  // 12 bytes, a 0 byte at 10
  struct Case {
    char const* name;
    std::string_view pattern;
    std::size_t start;
    bool backwards;
    // Index of the match's first byte, for a backward search too, and -1 when nothing matches.
    std::ptrdiff_t expected;
  };
  // A 0 byte in the pattern is the wildcard. Forwards, start is the first place a match may begin;
  // backwards, it is the last byte a match may cover. So "abc" backwards from 5 cannot use the
  // match at 4, which needs byte 6, and gives 0; from 6 it gives 4. Two wildcards forwards from 11
  // would need a byte 12, hence -1.
  Case const cases[] = {
      {"first match", "abc"sv, 0, false, 0},
      {"at or after start", "abc"sv, 1, false, 4},
      {"a match at start counts", "abc"sv, 4, false, 4},
      {"none after the last", "abc"sv, 5, false, -1},
      {"wildcard matches any byte", "c\0a"sv, 0, false, 2},
      {"wildcard matches a 0 byte", "b\0"sv, 9, false, 9},
      {"a leading wildcard", "\0Y"sv, 0, false, 6},
      {"only wildcards", "\0\0"sv, 3, false, 3},
      {"only wildcards past the room", "\0\0"sv, 11, false, -1},
      {"backwards from the end", "abc"sv, 11, true, 4},
      {"backwards: a match must end at or before start", "abc"sv, 5, true, 0},
      {"backwards: ending exactly at start", "abc"sv, 6, true, 4},
      {"backwards with a wildcard", "a\0c"sv, 11, true, 4},
      {"backwards: data's own 0 byte under a wildcard", "b\0c"sv, 11, true, 9},
      {"backwards: before the pattern fits", "abc"sv, 1, true, -1},
      {"backwards: only wildcards", "\0\0"sv, 11, true, 10},
      {"start beyond the data", "a"sv, 12, false, -1},
      {"start far beyond the data", "a"sv, 1000, true, -1},
      {"empty pattern", ""sv, 0, false, -1},
      {"pattern longer than the data", "abcXabcYab\0cd"sv, 0, false, -1},
      {"absent", "Z"sv, 0, false, -1},
      {"absent backwards", "Z"sv, 11, true, -1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LanFaxVerticalFeature::FindPattern(data, c.pattern, c.start, c.backwards), c.expected);
  }
  // With empty data even start 0 lies beyond the end.
  EXPECT_EQ(LanFaxVerticalFeature::FindPattern(""sv, "a"sv, 0, false), -1);
}

// A long run of near-misses: every place is tried once, and the last place is found.
TEST(FindPattern, NearMissesAndTheLastPlace) {
  std::string data(100000, 'a');
  data += "ab";
  EXPECT_EQ(LanFaxVerticalFeature::FindPattern(data, "ab", 0, false), 100000);
  EXPECT_EQ(LanFaxVerticalFeature::FindPattern(data, "ab", data.size() - 1, true), 100000);
  // The b is at 100001, the last index. Starting one byte earlier leaves it out of reach, so the
  // only match no longer counts.
  EXPECT_EQ(LanFaxVerticalFeature::FindPattern(data, "ab", data.size() - 2, true), -1);
  EXPECT_EQ(LanFaxVerticalFeature::FindPattern(data, "a\0", data.size() - 1, true), 100000);
}

// Ghostscript's rendering of a small PostScript page for a device (ljet4: PCL, pxlmono: PCL XL).
std::string GhostscriptJob(char const* device) {
  std::string const page = "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Cover sheet) show showpage\n";
  auto out = tlm::testing::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r150", "-sDEVICE="s + device,
                                    "-sOutputFile=-", "-"},
                                   {}, page);
  // A failed run becomes an empty string, which the caller's ASSERT_FALSE reports together with
  // the device's name.
  return out ? *out : std::string();
}

std::string const kUel = "\x1b%-12345X";

// A feature of a driver of one PDL, a temporary file for the cover-sheet job, a macro of three
// marked pieces.
class CoverSheetStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pieces go in as invoke, remove, define, while the expected streams hold define, invoke,
    // remove. The distinct marks make a swapped or lost piece show up in the comparison.
    macro_ = MakeWatermarkMacro(0, "<A:invoke>", "<C:remove>", "<B:define>");
    ASSERT_NE(macro_, nullptr);
  }
  void TearDown() override { Gen5xGenerateWmPDLCleanup(macro_); }
  void UsePdl(std::uint64_t pdl) { feature_.SetPdlFlags(pdl); }
  // Copying by iterators keeps 0 bytes, which PCL XL bodies contain, so the whole stream is
  // compared.
  std::string Stream() const {
    ByteBuffer const& stream = feature_.GetCoverSheetStream();
    return std::string(stream.begin(), stream.end());
  }
  HRESULT Assemble(std::string const& file, LONG drawMode, LONG type, PDLMACRO const* macro) {
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the feature opens it. Binary mode keeps the line ends exact, which matters
    // because the markers differ by carriage return and line feed. Each call replaces the file of
    // the call before.
    std::ofstream(tlm::platform::MapPath(u"C:\\cover sheet.tmp"), std::ios::binary) << file;
    return feature_.AssembleCoverSheetStream(macro, CXString(u"C:\\cover sheet.tmp"), drawMode, type);
  }
  tlm::testing::TempRoot root_;
  LanFaxVerticalFeature feature_;
  PDLMACRO* macro_ = nullptr;
};

TEST_F(CoverSheetStreamTest, PostScriptPclAndPclXlBodiesWithEachDrawModeAndWatermarkKind) {
  std::string const pcl = GhostscriptJob("ljet4");
  std::string const pclXl = GhostscriptJob("pxlmono");
  ASSERT_FALSE(pcl.empty()) << "Ghostscript's ljet4 device";
  ASSERT_FALSE(pclXl.empty()) << "Ghostscript's pxlmono device";
  // Ghostscript's PCL XL job opens and closes as the cut looks for: BeginSession, SourceType,
  // DataOrg, OpenDataSource ... CloseDataSource, EndSession, UEL.
  std::size_t const xlStart = pclXl.find("\x41\xC0"s);
  ASSERT_NE(xlStart, std::string::npos);
  ASSERT_EQ(pclXl.substr(xlStart, 10).substr(0, 2), "\x41\xC0"s);
  // The opening is ten bytes long. Offsets 2 and 6 hold values that may vary, so the checks step
  // over them and compare only offsets 3 to 5 and 7 to 9.
  EXPECT_EQ(pclXl.substr(xlStart + 3, 3), "\xF8\x88\xC0"s);
  EXPECT_EQ(pclXl.substr(xlStart + 7, 3), "\xF8\x82\x48"s);
  std::size_t const xlEnd = pclXl.rfind("\x49\x42"s);
  ASSERT_NE(xlEnd, std::string::npos);
  // The byte at offset 2 is skipped as variable. The substring runs to the end of the file, so
  // this also proves that nothing follows the closing sequence.
  EXPECT_EQ(pclXl.substr(xlEnd + 3), "%-12345X");
  // Ghostscript's PCL has no PJL: the job is wrapped as the printer's PCL driver sends it.
  std::size_t const formFeed = pcl.rfind('\f');
  ASSERT_NE(formFeed, std::string::npos);
  // The body begins right after the language switch, so it equals the Ghostscript output from its
  // first byte up to, but not including, the last form feed.
  std::string const pclJob = kUel + "@PJL JOB\n@PJL ENTER LANGUAGE=PCL\n" + pcl + kUel + "@PJL EOJ\n" + kUel;

  // The leading newline belongs to the body, because the cut starts directly after the
  // %%BeginProlog text and not on the next line.
  std::string const psBody = "\n/Cover { 72 72 moveto } def\n%%EndProlog\nCover\n";
  std::string const psJob = "%!PS-Adobe-3.0\n%%BeginProlog" + psBody + "%%EnDTlMLaNfAx\r%%Trailer\n%%EOF\n";

  struct Source {
    char const* name;
    std::uint64_t pdl;
    // The end is what the assembly adds after the body and any watermark pieces. For PostScript
    // that is showpage, so pieces placed after the body still print on the same page.
    std::string file, body, end;
  } const sources[] = {
      {"PostScript", kPostScript, psJob, psBody, "showpage\r"},
      {"PCL", kPcl, pclJob, pcl.substr(0, formFeed), ""},
      {"PCL XL", kPclXl, pclXl, pclXl.substr(xlStart, xlEnd - xlStart), ""},
  };
  // Only the background text watermark puts pieces ahead of the body, and it has no invoke there.
  // A background bitmap adds nothing, and the other two modes treat both kinds alike.
  struct Mode {
    LONG drawMode, type;
    char const* before;
    char const* after;
  } const modes[] = {
      {kBackground, kTextWatermark, "<B:define><C:remove>", ""},
      {kBackground, kBitmapWatermark, "", ""},
      {kBlended, kTextWatermark, "", "<B:define><A:invoke><C:remove>"},
      {kBlended, kBitmapWatermark, "", "<B:define><A:invoke><C:remove>"},
      {kForeground, kTextWatermark, "", "<B:define><A:invoke><C:remove>"},
      {kForeground, kBitmapWatermark, "", "<B:define><A:invoke><C:remove>"},
  };
  // One feature object serves every combination, so each call has to replace the stream; appending
  // to it would fail the second comparison.
  for (auto const& source : sources) {
    UsePdl(source.pdl);
    for (auto const& mode : modes) {
      SCOPED_TRACE(std::string(source.name) + " draw mode " + std::to_string(mode.drawMode) + " type " +
                   std::to_string(mode.type));
      ASSERT_EQ(Assemble(source.file, mode.drawMode, mode.type, macro_), S_OK);
      // For PostScript, blended, with text, this expects psBody, then
      // <B:define><A:invoke><C:remove>, then showpage and a carriage return.
      EXPECT_EQ(Stream(), mode.before + source.body + mode.after + source.end);
    }
    SCOPED_TRACE(std::string(source.name) + " without a watermark");
    ASSERT_EQ(Assemble(source.file, kBlended, 0, nullptr), S_OK);
    EXPECT_EQ(Stream(), source.body + source.end);
  }
}

// PostScript is cut from the first prolog to the last end marker, so markers in between stay in
// the body, and the end marker counts only with its carriage return. For PCL, the line-feed form
// of the switch wins even when a carriage-return form stands earlier. The last form feed ends the
// page if it lies after the switch; otherwise the UEL before @PJL EOJ does.
TEST_F(CoverSheetStreamTest, TheStartAndEndMarkersAndTheirOtherForms) {
  struct Case {
    char const* name;
    std::uint64_t pdl;
    std::string file;
    // Each case that expects E_FAIL also expects an empty stream.
    HRESULT result;
    std::string stream;
  } const cases[] = {
      {"PostScript: the first prolog, the last end marker", kPostScript,
       "x%%BeginProlog1%%BeginProlog2%%EnDTlMLaNfAx\r3%%EnDTlMLaNfAx\r4", S_OK,
       "1%%BeginProlog2%%EnDTlMLaNfAx\r3showpage\r"},
      {"PostScript without a prolog", kPostScript, "%!PS\nbody%%EnDTlMLaNfAx\r", E_FAIL, ""},
      {"PostScript without the end marker", kPostScript, "%%BeginPrologbody%%EnDTlMLaNfAx\n", E_FAIL, ""},
      {"PostScript: the end before the start", kPostScript, "%%EnDTlMLaNfAx\r%%BeginProlog", E_FAIL, ""},
      {"PCL: the carriage-return form of the switch", kPcl, "@PJL ENTER LANGUAGE=PCL\rpage\f\x1b" "E", S_OK, "page"},
      {"PCL: the line-feed form comes first", kPcl, "@PJL ENTER LANGUAGE=PCL\ra@PJL ENTER LANGUAGE=PCL\nb\f", S_OK,
       "b"},
      {"PCL: the last form feed", kPcl, "@PJL ENTER LANGUAGE=PCL\np1\fp2\fend", S_OK, "p1\fp2"},
      {"PCL without a form feed ends at the UEL", kPcl,
       "@PJL ENTER LANGUAGE=PCL\npage" + kUel + "@PJL EOJ\n" + kUel, S_OK, "page"},
      {"PCL: the UEL's carriage-return form", kPcl, "@PJL ENTER LANGUAGE=PCL\npage" + kUel + "@PJL EOJ\r" + kUel, S_OK,
       "page"},
      {"PCL: a form feed before the switch does not end the page", kPcl,
       "\f@PJL ENTER LANGUAGE=PCL\npage" + kUel + "@PJL EOJ\n" + kUel, S_OK, "page"},
      {"PCL without the switch", kPcl, "page\f", E_FAIL, ""},
      {"PCL without an end", kPcl, "@PJL ENTER LANGUAGE=PCL\npage", E_FAIL, ""},
      {"PCL XL: any byte under the wildcards", kPclXl,
       "\x41\xC0\x7F\xF8\x88\xC0\x00\xF8\x82\x48ops\x49\x42\xFF%-12345X"s, S_OK,
       "\x41\xC0\x7F\xF8\x88\xC0\x00\xF8\x82\x48ops"s},
      {"PCL XL without OpenDataSource", kPclXl, "\x41\xC0\x00\xF8\x88\xC0\x00\xF8\x82\x49ops\x49\x42\x00%-12345X"s,
       E_FAIL, ""},
      {"PCL XL without the closing sequence", kPclXl, "\x41\xC0\x00\xF8\x88\xC0\x00\xF8\x82\x48ops\x49\x42\x00%-1234"s,
       E_FAIL, ""},
      {"a driver of another PDL", 0x400, "%%BeginPrologx%%EnDTlMLaNfAx\r", E_FAIL, ""},
      {"an empty file", kPostScript, "", E_FAIL, ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // A stream of an earlier job never outlives a failed one.
    UsePdl(kPostScript);
    ASSERT_EQ(Assemble("%%BeginProlog earlier %%EnDTlMLaNfAx\r", kBlended, 0, nullptr), S_OK);
    // The flags change only after the earlier job is assembled, since that job needs the
    // PostScript cut. It leaves " earlier showpage" and a carriage return in the stream, which
    // would show up in a failing case.
    UsePdl(c.pdl);
    ASSERT_EQ(Assemble(c.file, kBlended, 0, nullptr), c.result);
    EXPECT_EQ(Stream(), c.stream);
  }
}

TEST_F(CoverSheetStreamTest, AFileThatCannotBeReadFails) {
  UsePdl(kPostScript);
  // The macro and the kind are valid here, so the file is the only reason to fail.
  EXPECT_EQ(feature_.AssembleCoverSheetStream(macro_, CXString(u"C:\\missing.tmp"), kBlended, kTextWatermark), E_FAIL);
  // A folder's path exists but has no bytes to read, so checking for existence alone would not be
  // enough.
  std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\a folder.tmp"));
  EXPECT_EQ(feature_.AssembleCoverSheetStream(macro_, CXString(u"C:\\a folder.tmp"), kBlended, kTextWatermark), E_FAIL);
  // The fixture is new for each test, so an empty stream here means neither failed call stored
  // anything.
  EXPECT_TRUE(feature_.GetCoverSheetStream().empty());
}

}  // namespace
