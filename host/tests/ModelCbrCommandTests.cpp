// tlmhost model cbr on a printer of a sample model: a restrictions document imported as the device
// interface would, its constraint definitions and report at a moment the rule holds and at one it
// does not, the device clock's difference, and what the command refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

// Serves as the printer's name and as the value of --model in SetUp, so it has to be the name of a
// model in the driver package.
constexpr char kPrinter[] = "Talmo Model 31";

// Bob may not print in colour on Mondays from 9 to 17 (device time).
constexpr char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" "
    "version=\"2.0\"><context-based-restrictions syntax=\"1setOf\"><value syntax=\"collection\"><context "
    "syntax=\"collection\"><user-name syntax=\"name\">bob</user-name><user-domain syntax=\"name\">office</user-domain>"
    "<applications syntax=\"1setOf\"></applications><applications-all-but syntax=\"1setOf\"></applications-all-but>"
    "<job-creation-times syntax=\"1setOf\"><value syntax=\"collection\"><days-of-week syntax=\"1setOf\"><value "
    "syntax=\"keyword\">monday</value></days-of-week><day-time-periods syntax=\"1setOf\"><value "
    "syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">32400</lower-bound><upper-bound "
    "syntax=\"integer\">61200</upper-bound></value></day-time-periods></value></job-creation-times></context>"
    "<restricted syntax=\"collection\"><color-effects-type syntax=\"1setOf\" type=\"values\"><value "
    "syntax=\"keyword\">color</value></color-effects-type></restricted><restricted-all-but "
    "syntax=\"collection\"></restricted-all-but></value></context-based-restrictions>"
    "</GetPrintContextBasedRestrictionsResponse>";

// Every test gets a fresh object of this fixture, and with it a temporary root holding its own
// installation, one printer and the Monday document. Nothing that one test installs or writes
// there is seen by the next.
class ModelCbrCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a tree without the built package
    // reports skipped tests, not failed ones.
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    // The order matters: the installation comes first, then the printer on one of its models. A
    // failed ASSERT in SetUp keeps the test body from running against a half-prepared root.
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    TlmhostRun const added = Tlmhost({"printer", "add", kPrinter, "--model", kPrinter});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    m_document = Write("cbr.xml", kDocument);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  // Puts a file in the temporary root and returns its full path for the command line. The stream
  // is a temporary, so it is flushed and closed at the end of its statement, before any command
  // reads the file; binary mode keeps the text byte for byte.
  fs::path Write(std::string const& name, std::string const& text) {
    fs::path const path = m_root.Path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  tlm::testing::TempRoot m_root;
  fs::path m_document;
};

TEST_F(ModelCbrCommand, ListsTheDefinitionsAndTheReportOfTheImportedRestrictions) {
  // The window in the document is in seconds of the day: 32400 / 3600 = 9 and 61200 / 3600 = 17,
  // hence 9AM-5PM. The doubled backslashes make the expected text hold the characters \r\n spelled
  // out, so the report stays one line of output; the tabs and the last newline are real.
  const std::string report = "report\tColor Correction\tRestricted: Color\\r\\nOnly at these times: Monday/9AM-5PM\n";
  // 4 January 2027 is a Monday, so only the hour decides: 10:00 lies in 9 to 17 and 18:00 does
  // not. With the shifted window 11 to 19 the result at 10:00 turns round, and 12:00 is inside
  // again.
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  } const cases[] = {
      // Monday 10:00: the rule holds, the user restriction and the time restriction trigger.
      {{"--at", "2027-01-04T10:00:00Z"},
       "definition\t*625=true & *626=true -> *115 !in {5970} [request] [keeps capabilities]\n"
       "definition\t*625=true & *626=true -> *673 in {6018} [request] [keeps capabilities]\n" +
           report},
      // Monday 18:00: no constraint, but the report still names the restriction.
      {{"--at", "2027-01-04T18:00:00Z"}, report},
      // A difference of two hours (7250 s, rounded) shifts the rule to 11 to 19, against which
      // the moment of the import is held, and the report names the shifted rule.
      {{"--at", "2027-01-04T10:00:00Z", "--delta", "7250"},
       "report\tColor Correction\tRestricted: Color\\r\\nOnly at these times: Monday/11AM-7PM\n"},
      {{"--at", "2027-01-04T12:00:00Z", "--delta", "7250"},
       "definition\t*625=true & *626=true -> *115 !in {5970} [request] [keeps capabilities]\n"
       "definition\t*625=true & *626=true -> *673 in {6018} [request] [keeps capabilities]\n"
       "report\tColor Correction\tRestricted: Color\\r\\nOnly at these times: Monday/11AM-7PM\n"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> args = {"model", "cbr", kPrinter, "--import", m_document.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    TlmhostRun run = Tlmhost(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, so an additional line, a missing one or a different order
    // fails the case.
    EXPECT_EQ(run.out, c.expected);
  }
}

TEST_F(ModelCbrCommand, WritesTheRestrictionsDocumentOfTheCbrSettings) {
  // Without --import the command prints a document of its own instead of definition and report
  // lines.
  TlmhostRun run = Tlmhost({"model", "cbr", kPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Searching backwards from position 0 can match only at the start, so this tests that the output
  // begins with the XML declaration.
  EXPECT_EQ(run.out.rfind("<?xml version=\"1.0\"", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("GetPrintContextBasedRestrictionsResponse"), std::string::npos) << run.out;
  // The outside check of the XML runs only where xmllint can be started; elsewhere the two text
  // checks above stand alone.
  if (tlm::testing::RunTool({"xmllint", "--version"}).has_value()) {
    EXPECT_TRUE(tlm::testing::XmllintAccepts(run.out)) << run.out;
  }
}

// Colour is restricted for the word processor, whoever prints.
constexpr char kWordDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" "
    "version=\"2.0\"><context-based-restrictions syntax=\"1setOf\"><value syntax=\"collection\"><context "
    "syntax=\"collection\"><user-name syntax=\"name\"></user-name><user-domain syntax=\"name\"></user-domain>"
    "<applications syntax=\"1setOf\"><value syntax=\"keyword\">winword</value></applications>"
    "<applications-all-but syntax=\"1setOf\"></applications-all-but></context>"
    "<restricted syntax=\"collection\"><color-effects-type syntax=\"1setOf\" type=\"values\"><value "
    "syntax=\"keyword\">color</value></color-effects-type></restricted><restricted-all-but "
    "syntax=\"collection\"></restricted-all-but></value></context-based-restrictions>"
    "</GetPrintContextBasedRestrictionsResponse>";

// The import takes NAME as the printing program: a restricted application gets the constraints,
// another only the report; without --app the program is tlmhost, by its executable's name.
TEST_F(ModelCbrCommand, TheCallingApplicationIsTheOneNamed) {
  // This document gives no job creation times, so the cases need no --at: the application alone
  // decides whether the constraints come.
  fs::path const document = Write("word.xml", kWordDocument);
  // The document's keyword is winword, and the restricted cases show that letter case, a space and
  // the .exe ending make no difference. A leading hyphen does: "-winword.exe" is taken as the
  // value of --app, not as an option, and is another program.
  struct Case {
    std::vector<std::string> app;
    bool restricted;
  } const cases[] = {
      {{"--app", "WINWORD.EXE"}, true},
      {{"--app", "Win Word.exe"}, true},
      {{"--app", "winword"}, true},  // a Linux program's name has no extension
      {{"--app", "notepad.exe"}, false},
      {{}, false},
      {{"--app", "-winword.exe"}, false},
  };
  // Holds the first report found, against which the later cases are compared.
  std::string report;
  for (Case const& c : cases) {
    std::vector<std::string> args = {"model", "cbr", kPrinter, "--import", document.string()};
    args.insert(args.end(), c.app.begin(), c.app.end());
    TlmhostRun run = Tlmhost(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Element 0 is the option itself and element 1 its value; the empty case has neither, so it
    // needs a label of its own.
    std::string const what = c.app.empty() ? std::string("no --app") : c.app[1];
    EXPECT_EQ(run.out.find("definition\t") != std::string::npos, c.restricted) << what << "\n" << run.out;
    // Cuts the output from its first report line to the end, dropping the definitions that differ
    // between cases. substr throws for a start beyond the end, as npos would be, so without a
    // report the start is the output's size and the result is empty, which the next check reports.
    std::string const reported = run.out.substr(run.out.find("report\t") == std::string::npos ? run.out.size()
                                                                                                : run.out.find("report\t"));
    EXPECT_NE(reported, "") << what;
    if (report.empty()) report = reported;
    EXPECT_EQ(reported, report) << what << ": the report names the restriction whatever the application";
  }
}

TEST_F(ModelCbrCommand, RefusesWhatIsNoRestrictionsDocumentOrNoOption) {
  // Both elements are left open, so the file can be read but is not well-formed XML.
  fs::path const broken = Write("broken.xml", "<GetPrintContextBasedRestrictionsResponse><context");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } const cases[] = {
      {{"--import", (m_root.Path() / "missing.xml").string()}, "tlmhost model cbr: cannot read the restrictions document "},
      {{"--import", "/dev/zero"}, "tlmhost model cbr: cannot read the restrictions document /dev/zero: is a device"},
      {{"--import", broken.string()}, "tlmhost model cbr: the restrictions document failed: "},
      {{"--delta", "7200"}, "tlmhost model cbr: --delta, --app and --at go with --import FILE"},
      {{"--import", m_document.string(), "--delta", "2147483648"}, "tlmhost model cbr: --delta takes whole seconds"},
      {{"--import", m_document.string(), "--delta", "12x"}, "tlmhost model cbr: --delta takes whole seconds"},
      {{"--import", m_document.string(), "--at", "yesterday"}, "tlmhost model cbr: --at takes an ISO 8601 instant"},
      {{"--import", m_document.string(), "--app", "bin/winword.exe"}, "tlmhost model cbr: --app takes a program's file name"},
      {{"--import", m_document.string(), "--app", "..\\winword.exe"}, "tlmhost model cbr: --app takes a program's file name"},
      {{"--import", m_document.string(), "--app", ".."}, "tlmhost model cbr: --app takes a program's file name"},
      {{"--import", m_document.string(), "--app", ""}, "tlmhost model cbr: --app takes a program's file name"},
      {{"--import", m_document.string(), "--app", "win\nword.exe"}, "tlmhost model cbr: --app takes a program's file name"},
      {{"--import", m_document.string(), "--app", std::string(256, 'w')}, "tlmhost model cbr: --app takes a program's file name"},
      {{"--import", m_document.string(), "--app", "\u202Eexe.drowniw"}, "tlmhost model cbr: --app takes a program's file name"},
      {{"--import", m_document.string(), "--app", "a.exe", "--app", "b.exe"}, "tlmhost model cbr: --app is given twice"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> args = {"model", "cbr", kPrinter};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TlmhostRun run = Tlmhost(args);
    // Any non-zero exit code counts as a refusal here; the message tells the cases apart.
    EXPECT_NE(run.exitCode, 0) << c.err;
    // A refused command must leave stdout empty, so that a caller reading it never takes part of a
    // listing for a result.
    EXPECT_EQ(run.out, "") << c.err;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
  }
}

}  // namespace
