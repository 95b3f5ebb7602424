// tlmhost model vcdl on a printer of a sample model: the capabilities document of each contents
// of interest, checked by xmllint; a driver document read back into the model; a query answer
// with a passcode listed hidden; documents that are no file or no XML refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "SamplePrinterTest.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char const* kPrinter = tlm::testing::kSamplePrinter;

// Every test runs the command as tlmhost model vcdl through the inherited Tlmhost and judges it by
// exit code, stdout and stderr. Documents to import are first written to a file, because --import
// takes a path.
class ModelVcdlCommand : public tlm::testing::SamplePrinterTest {
 protected:
  static bool XmllintAccepts(std::string const& xml) { return tlm::testing::XmllintAccepts(xml); }
};

TEST_F(ModelVcdlCommand, WritesTheDocumentOfEachContentsOfInterest) {
  // Probed once before the loop. Where xmllint can't be run, the exit code and text checks still
  // count and just the XML check is left out.
  const bool xmllint = tlm::testing::RunTool({"xmllint", "--version"}).has_value();
  struct Case {
    char const* contents;
    // Sections the document must hold; an empty list leaves the exit code, the root tag and
    // xmllint as the checks.
    std::vector<char const*> sections;
  } const cases[] = {
      {"driver", {"capabilities-attributes", "default-settings-attributes"}},
      {"printer", {"capabilities-attributes"}},
      {"printer-stocks", {}},
      {"user-stocks", {}},
      {"qnmf", {"capabilities-attributes", "current-settings"}},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost({"model", "vcdl", kPrinter, "--contents", c.contents});
    ASSERT_EQ(run.exitCode, 0) << c.contents << run.err;
    // Matched as plain text, so the order of the attributes counts. The closing bracket is left
    // out, which lets further attributes follow.
    EXPECT_NE(run.out.find("<vcdl cpss-version=\"2.05\" version=\"2.0\" xml:lang=\"en-US\""), std::string::npos)
        << run.out;
    // The pattern pins layout as well as presence: CRLF line ends, the section's tag indented by
    // two spaces without attributes, and a child element indented by four on the next line. An
    // empty section therefore fails.
    for (char const* section : c.sections)
      EXPECT_NE(run.out.find(std::string("\r\n  <") + section + ">\r\n    <"), std::string::npos) << c.contents << section;
    if (xmllint) {
      EXPECT_TRUE(XmllintAccepts(run.out)) << c.contents;
    }
  }
}

/// The lines of a settings listing, the items of each list of values sorted.
std::set<std::string> Normalized(std::string const& listing) {
  // A set drops line order and duplicates, so two listings can be compared by content alone.
  std::set<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> columns;
    std::istringstream fields(line);
    // getline yields no field after a final tab: "copies\tAVTE_INTEGER\tspecified\t3\t" splits
    // into four columns, not five.
    for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
    // Column 1 is the value type and column 3 the value; the size check keeps columns[3] in range
    // for short lines.
    if (columns.size() > 3 && columns[1] == "AVTE_LISTOFVALUES") {
      std::vector<std::string> items;
      std::istringstream values(columns[3]);
      for (std::string item; std::getline(values, item, ',');) items.push_back(item);
      std::sort(items.begin(), items.end());
      columns[3].clear();
      // Sorted and joined again, "b,a" and "a,b" both become "a,b,". The trailing comma does no
      // harm, since both sides of the comparison pass through here.
      for (std::string const& item : items) columns[3] += item + ",";
    }
    std::string joined;
    for (std::string const& column : columns) joined += column + "\t";
    lines.insert(joined);
  }
  return lines;
}

TEST_F(ModelVcdlCommand, ADriverDocumentIsReadBackIntoTheCapabilities) {
  TlmhostRun exported = Tlmhost({"model", "vcdl", kPrinter, "--contents", "driver"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  fs::path const document = Write("driver.vcdl", exported.out);
  TlmhostRun listed = Tlmhost({"model", "settings", kPrinter, "--capabilities"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  // As it stands, every capability of the listing before is there after the round trip (the
  // document writes sets in its own element order).
  TlmhostRun asItStands =
      Tlmhost({"model", "vcdl", kPrinter, "--contents", "driver", "--import", document.string(), "--no-populate"});
  ASSERT_EQ(asItStands.exitCode, 0) << asItStands.err;
  std::set<std::string> const after = Normalized(asItStands.out);
  // The check runs one way: each line listed before must be present after the import, while extra
  // lines in the imported listing are tolerated.
  for (std::string const& line : Normalized(listed.out)) EXPECT_TRUE(after.count(line)) << line;
  // Completed, the media collection states the features it supports in its own list.
  TlmhostRun completed = Tlmhost({"model", "vcdl", kPrinter, "--contents", "driver", "--import", document.string()});
  ASSERT_EQ(completed.exitCode, 0) << completed.err;
  // Population itself imports the product data's document, completed.
  EXPECT_NE(listed.out.find("\nmedia-col/media-col-supported\t"), std::string::npos) << listed.out;
  // The leading newline ties the path to the start of a line, so a longer path that merely ends
  // the same way doesn't match.
  EXPECT_NE(completed.out.find("\nmedia-col/media-col-supported\t"), std::string::npos) << completed.out;
}

// The capabilities document that the product data of each family's model carries reads into the
// model, with its own copies range and colour modes.
TEST_F(ModelVcdlCommand, EachSampleCapabilitiesDocumentReadsIntoTheModel) {
  struct Case {
    char const* file;
    char const* copies;
    char const* colour;
  } const cases[] = {{"QKAV/V5.0/QKAV/Model31.vcdl", "1x999", "color,monochrome-grayscale"},
                     {"QKAE/V5.0/QKAE/Model22.vcdl", "1x9999", "color,monochrome-grayscale"},
                     {"QKBD/V5.0/QKBD/Model33.vcdl", "1x999", "color,monochrome-grayscale"},
                     {"QKBN/V5.0/QKBN/Model24.vcdl", "1x32000", "color,monochrome-grayscale"},
                     {"QKBP/V5.0/QKBP/Model07.vcdl", "1x99", "monochrome-grayscale"}};
  for (Case const& c : cases) {
    // Read from the source tree. The printer stays the same sample printer for each case, so the
    // document is what varies.
    fs::path const document = fs::path(TLM_SOURCE_DIR) / "data" / "products" / c.file;
    TlmhostRun run = Tlmhost({"model", "vcdl", kPrinter, "--contents", "driver", "--import", document.string()});
    ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
    // The tab after the value ends the match: without it "1x999" would also be found in "1x9999".
    // The newline in front keeps out longer names ending in copies-supported.
    EXPECT_NE(run.out.find("\ncopies-supported\tAVTE_RANGEOFINTEGER\tspecified\t" + std::string(c.copies) + "\t"),
              std::string::npos)
        << c.file << "\n" << run.out;
    // No newline in front here, so the name may follow a prefix on its line. The values must come
    // in exactly this order, as this listing isn't normalized.
    EXPECT_NE(run.out.find("tlmd-ms-color-mode-supported\tAVTE_LISTOFVALUES\tspecified\t" + std::string(c.colour) + "\t"),
              std::string::npos)
        << c.file << "\n" << run.out;
  }
}

TEST_F(ModelVcdlCommand, AQueryAnswerIsListedWithItsPasscodeHidden) {
  fs::path const answer = Write("answer.xml",
                                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<answer><current-settings>"
                                "<job-password syntax=\"octetString\">736573616D65</job-password>"
                                "<copies syntax=\"integer\">3</copies></current-settings></answer>");
  TlmhostRun run = Tlmhost({"model", "vcdl", kPrinter, "--contents", "qnmf", "--import", answer.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("copies\tAVTE_INTEGER\tspecified\t3\t\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("job-password\tAVTE_BYTES\tspecified\t(hidden)\t"), std::string::npos) << run.out;
  // Searches the whole output, so the value must not turn up in any other line or column either.
  EXPECT_EQ(run.out.find("736573616D65"), std::string::npos) << run.out;
}

TEST_F(ModelVcdlCommand, BadArgumentsAndDocumentsAreRefused) {
  // A readable file whose two elements are never closed. It gets past the reading step and fails
  // in parsing, which gives a different message from the missing file.
  fs::path const broken = Write("broken.xml", "<vcdl><capabilities-attributes>");
  struct Case {
    std::vector<std::string> args;
    // A part of the expected stderr, which also labels the case when a check fails.
    std::string err;
  } const cases[] = {
      {{"--contents", "driver", "--import", (m_root.Path() / "missing.xml").string()},
       "tlmhost model vcdl: cannot read the capabilities document "},
      {{"--contents", "driver", "--import", "/dev/zero"},
       "tlmhost model vcdl: cannot read the capabilities document /dev/zero: is a device"},
      {{"--contents", "printer", "--import", broken.string()}, "tlmhost model vcdl: the capabilities document failed: "},
      {{"--contents", "everything"}, "tlmhost model vcdl: unknown contents 'everything'"},
      {{}, "usage: tlmhost model vcdl"},
      {{"--contents", "driver", "--no-populate"}, "tlmhost model vcdl: --no-populate shapes an import"},
  };
  for (Case const& c : cases) {
    // The empty case adds nothing to these three arguments, so the command runs with a printer but
    // no --contents and answers with its usage.
    std::vector<std::string> args{"model", "vcdl", kPrinter};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TlmhostRun run = Tlmhost(args);
    EXPECT_NE(run.exitCode, 0) << c.err;
    // A refusal must leave stdout empty, so no partial listing comes before the error.
    EXPECT_EQ(run.out, "") << c.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

}  // namespace
