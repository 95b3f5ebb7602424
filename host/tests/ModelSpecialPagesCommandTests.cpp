// tlmhost model special-pages on a printer of a sample model: covers, the cover option, page
// exceptions and inserts changed a process at a time through a state file, the page-ordered
// overview each prints, undo in the same process, the limits the caller gives, the job ticket of
// such a state, wrong uses refused with nothing saved, and state files that are no regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "SamplePrinterTest.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::ReadWholeFile;
using tlm::testing::TlmhostRun;

class ModelSpecialPagesCommand : public tlm::testing::SamplePrinterTest {
 protected:
  /// "model special-pages WORDS... PRINTER-ARGS..." with the printer after the operation's words.
  TlmhostRun SpecialPages(std::vector<std::string> words, std::vector<std::string> rest) {
    std::vector<std::string> args{"model", "special-pages"};
    args.insert(args.end(), words.begin(), words.end());
    args.push_back(kPrinter);
    args.insert(args.end(), rest.begin(), rest.end());
    return Tlmhost(args);
  }
};

}  // namespace

// Each step is a process of its own that takes the model from the state file and saves it back
// (both switches at once). The first steps build the special pages of the library's own overview
// test (exceptions 3-5 and 7 on one paper, 1 on another, both covers), and its lines come out in
// the same order: front cover first, the exceptions by page, the back cover last.
TEST_F(ModelSpecialPagesCommand, StepsThroughAStateFileGiveTheOverviewOfTheLibrary) {
  std::string const state = (m_root.Path() / "special pages.state").string();
  std::vector<std::string> const io{"--from-state", state, "--save-state", state};
  struct Step {
    std::vector<std::string> words;
    std::vector<std::string> rest;
    std::vector<std::string> lines;
  } const steps[] = {
      {{"exception", "add"}, {"7,3-5", "media=top"}, {"exception\t3-5\ttop", "exception\t7\ttop", "cover-option\tcover-none"}},
      {{"exception", "add"},
       {"1", "media=auto"},
       {"exception\t1\tauto", "exception\t3-5\ttop", "exception\t7\ttop", "cover-option\tcover-none"}},
      // A back cover alone, then a front cover equal to it: the option follows the covers.
      {{"cover", "set"},
       {"back", "copies=1"},
       {"exception\t1\tauto", "exception\t3-5\ttop", "exception\t7\ttop", "back-cover\t-\t-",
        "cover-option\tcover-back-only"}},
      {{"cover", "set"},
       {"front", "copies=1"},
       {"front-cover\t-\t-", "exception\t1\tauto", "exception\t3-5\ttop", "exception\t7\ttop", "back-cover\t-\t-",
        "cover-option\tcover-both-different"}},
      {{"list"}, {}, {"front-cover\t-\t-", "exception\t1\tauto", "exception\t3-5\ttop", "exception\t7\ttop",
                      "back-cover\t-\t-", "cover-option\tcover-both-different"}},
      // The first and the last page join the exception of equal settings; the covers stay outside.
      {{"exception", "add"},
       {"0, 2147483647", "media=top"},
       {"front-cover\t-\t-", "exception\t0\ttop", "exception\t1\tauto", "exception\t3-5\ttop", "exception\t7\ttop",
        "exception\t2147483647\ttop", "back-cover\t-\t-", "cover-option\tcover-both-different"}},
      // Taking pages out at either end leaves the rest; 1 leaves its exception empty, and it goes.
      {{"exception", "remove"},
       {"0-1,5-2147483647"},
       {"front-cover\t-\t-", "exception\t3-4\ttop", "back-cover\t-\t-", "cover-option\tcover-both-different"}},
      {{"option"}, {"cover-front-only"}, {"front-cover\t-\t-", "exception\t3-4\ttop", "cover-option\tcover-front-only"}},
      {{"cover", "delete"}, {"front"}, {"exception\t3-4\ttop", "cover-option\tcover-none"}},
  };
  for (Step const& step : steps) {
    std::vector<std::string> rest = step.rest;
    rest.insert(rest.end(), io.begin(), io.end());
    // The first step has no state yet: it builds the model from the tables.
    if (!fs::exists(state)) rest.erase(rest.end() - 4, rest.end() - 2);
    TlmhostRun const run = SpecialPages(step.words, rest);
    ASSERT_EQ(run.exitCode, 0) << step.words.front() << ": " << run.err;
    EXPECT_EQ(Lines(run.out), step.lines) << step.words.front() << " " << (step.rest.empty() ? "" : step.rest.front());
  }
}

// A malformed range or argument is wrong use (exit 2, the usage on stderr); an unknown feature,
// a value the printer does not offer or a printer that is not installed fails as `model set`
// fails (exit 1). Either way the reason is on stderr, nothing on stdout, and the state file stays.
TEST_F(ModelSpecialPagesCommand, WrongUsesChangeAndSaveNothing) {
  std::string const state = (m_root.Path() / "model.state").string();
  ASSERT_EQ(SpecialPages({"exception", "add"}, {"2", "--save-state", state}).exitCode, 0);
  std::string const before = ReadWholeFile(state);
  std::string const prefix = "tlmhost model special-pages: ";
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> rest;
    int exitCode;
    std::string message;
  } const cases[] = {
      {{"exception", "add"}, {"7-3"}, 2, "the range '7-3' of '7-3' ends before it starts"},
      {{"exception", "add"}, {"1,,2"}, 2, "'1,,2' is not a page range list"},
      {{"exception", "remove"}, {""}, 2, "'' is not a page range list"},
      {{"exception", "add"}, {"4294967296"}, 2, "'4294967296' is not a page range list"},
      {{"exception", "add"}, {"-1"}, 2, "'-1' is not a page range list"},
      {{"exception", "add"}, {"1-2-3"}, 2, "'1-2-3' is not a page range list"},
      {{"cover", "set"}, {"side"}, 2, "a cover is front or back, not 'side'"},
      {{"cover", "delete"}, {"front", "copies=2"}, 2, "unexpected argument 'copies=2'"},
      {{"list"}, {"extra"}, 2, "unexpected argument 'extra'"},
      {{"insert", "add"}, {"3,3"}, 2, "the page 3 is twice in '3,3'"},
      {{"insert", "add"}, {"3", "--count", "0"}, 2, "--count takes a whole number from 1 to 999, not '0'"},
      {{"insert", "add"}, {"3", "--pages", "4"}, 2, "--pages belongs to insert edit"},
      {{"insert", "move"}, {}, 2, "insert takes add or edit, not 'move'"},
      {{"promote"}, {"0"}, 2, "'0' is not a list of overview rows (1 the first, as \"2,3\")"},
      {{"delete"}, {"1,1"}, 2, "the row 1 is twice in '1,1'"},
      {{"adjust"}, {"--max-inserts", "-1"}, 2, "--max-inserts takes a whole number from 0 to 4294967295, not '-1'"},
      {{"exception", "remove"}, {"2", "--count", "2"}, 2, "--count belongs to insert add and insert edit"},
      {{"delete"}, {"2"}, 1, "the overview has no row 2 (it has 1)"},
      {{"promote"}, {"1"}, 1, "the rows '1' are no inserts that can move up"},
      {{"insert", "edit"}, {"1", "media=top"}, 1, "the rows '1' are not all inserts"},
      {{"exception", "add"}, {"1", "media=nonsense"}, 1, "unknown value 'nonsense' of media"},
      {{"exception", "add"}, {"1", "nope=1"}, 1, "unknown feature 'nope' in 'nope'"},
      {{"cover", "set"}, {"front", "copies=0"}, 1, "copies does not offer '0': the printer offers 1 to 999"},
      {{"option"}, {"cover-sideways"}, 1, "unknown value 'cover-sideways' of tlmd-cover-options"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> rest = c.rest;
    rest.insert(rest.end(), {"--from-state", state, "--save-state", state});
    TlmhostRun const run = SpecialPages(c.words, rest);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err.rfind(prefix + c.message, 0), 0u) << run.err;
    bool const usage = run.err.find("usage: tlmhost model special-pages list PRINTER") != std::string::npos;
    EXPECT_EQ(usage, c.exitCode == 2) << run.err;
    EXPECT_TRUE(ReadWholeFile(state) == before) << "the state changed: " << c.message;
  }
  TlmhostRun const nowhere = Tlmhost({"model", "special-pages", "list", "Nowhere", "--save-state", state});
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_EQ(nowhere.out, "");
  EXPECT_EQ(nowhere.err,
            "tlmhost model special-pages: cannot open printer 'Nowhere': The printer name is invalid."
            " No printer of that name is installed; `tlmhost printer list` lists them.\n");
  EXPECT_TRUE(ReadWholeFile(state) == before) << "the state changed";
}

// A FIFO, a folder or a link that leads nowhere is refused as the state to read or to write, at
// once and with nothing on stdout; a link to a state file is read and written through.
TEST_F(ModelSpecialPagesCommand, StateFilesThatAreNoRegularFileAreRefused) {
  fs::path const fifo = m_root.Path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::path const folder = m_root.Path() / "folder";
  fs::create_directory(folder);
  fs::path const dangling = m_root.Path() / "dangling";
  fs::create_symlink(m_root.Path() / "nothing here", dangling);
  struct Case {
    char const* option;
    fs::path file;
    char const* reason;
  } const cases[] = {
      {"--from-state", fifo, "is a FIFO"},     {"--save-state", fifo, "is a FIFO"},
      {"--from-state", folder, "is a folder"}, {"--save-state", folder, "is a folder"},
      {"--from-state", dangling, ""},          {"--save-state", dangling, "leads to no file"},
  };
  for (Case const& c : cases) {
    TlmhostRun const run = SpecialPages({"exception", "add"}, {"4", c.option, c.file.string()});
    EXPECT_EQ(run.exitCode, 1) << c.option << " " << c.file;
    EXPECT_EQ(run.out, "") << c.option << " " << c.file;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
  EXPECT_FALSE(fs::exists(m_root.Path() / "nothing here"));

  fs::path const target = m_root.Path() / "target.state";
  fs::path const link = m_root.Path() / "link.state";
  ASSERT_EQ(SpecialPages({"exception", "add"}, {"4", "--save-state", target.string()}).exitCode, 0);
  fs::create_symlink(target, link);
  TlmhostRun const through =
      SpecialPages({"exception", "add"}, {"6", "--from-state", link.string(), "--save-state", link.string()});
  ASSERT_EQ(through.exitCode, 0) << through.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Lines(SpecialPages({"list"}, {"--from-state", target.string()}).out),
            (std::vector<std::string>{"exception\t4\t-", "exception\t6\t-", "cover-option\tcover-none"}));
}

// The inserts of the library's own scenarios, a process a step: a second paper after page 3 goes
// behind the insert there, an edit in place keeps its place, demote and promote move the row the
// user chose, an edit to another page goes last there, deleting a row deletes that placement
// alone. Each step's overview is also what the next process reads from the state.
TEST_F(ModelSpecialPagesCommand, InsertOperationsThroughAStateFile) {
  std::string const state = (m_root.Path() / "inserts.state").string();
  struct Step {
    std::vector<std::string> words;
    std::vector<std::string> rest;
    std::vector<std::string> lines;
  } const steps[] = {
      {{"insert", "add"}, {"3,7", "media=top"}, {"insert\t3\ttop\t1", "insert\t7\ttop\t1", "cover-option\tcover-none"}},
      {{"insert", "add"},
       {"3", "media=auto", "--count", "2"},
       {"insert\t3\ttop\t1", "insert\t3\tauto\t2", "insert\t7\ttop\t1", "cover-option\tcover-none"}},
      {{"insert", "add"},
       {"0"},
       {"insert\t0\t-\t1", "insert\t3\ttop\t1", "insert\t3\tauto\t2", "insert\t7\ttop\t1",
        "cover-option\tcover-none"}},
      {{"exception", "add"},
       {"2-4", "media=auto"},
       {"insert\t0\t-\t1", "exception\t2-4\tauto", "insert\t3\ttop\t1", "insert\t3\tauto\t2",
        "insert\t7\ttop\t1", "cover-option\tcover-none"}},
      // The edited row keeps its sheets and its place behind the first insert after page 3.
      {{"insert", "edit"},
       {"4", "media=bottom"},
       {"insert\t0\t-\t1", "exception\t2-4\tauto", "insert\t3\ttop\t1", "insert\t3\tbottom\t2",
        "insert\t7\ttop\t1", "cover-option\tcover-none"}},
      {{"demote"},
       {"3"},
       {"insert\t0\t-\t1", "exception\t2-4\tauto", "insert\t3\tbottom\t2", "insert\t3\ttop\t1",
        "insert\t7\ttop\t1", "cover-option\tcover-none"}},
      {{"promote"},
       {"4"},
       {"insert\t0\t-\t1", "exception\t2-4\tauto", "insert\t3\ttop\t1", "insert\t3\tbottom\t2",
        "insert\t7\ttop\t1", "cover-option\tcover-none"}},
      {{"insert", "edit"},
       {"3", "--pages", "7", "--count", "3"},
       {"insert\t0\t-\t1", "exception\t2-4\tauto", "insert\t3\tbottom\t2", "insert\t7\ttop\t1",
        "insert\t7\ttop\t3", "cover-option\tcover-none"}},
      {{"delete"},
       {"1,2,5"},
       {"insert\t3\tbottom\t2", "insert\t7\ttop\t1", "cover-option\tcover-none"}},
  };
  for (Step const& step : steps) {
    std::vector<std::string> rest = step.rest;
    if (fs::exists(state)) rest.insert(rest.end(), {"--from-state", state});
    rest.insert(rest.end(), {"--save-state", state});
    TlmhostRun const run = SpecialPages(step.words, rest);
    ASSERT_EQ(run.exitCode, 0) << step.words.front() << ": " << run.err;
    EXPECT_EQ(Lines(run.out), step.lines) << step.words.front() << " " << step.rest.front();
    EXPECT_EQ(Lines(SpecialPages({"list"}, {"--from-state", state}).out), step.lines) << "read back";
  }

  // The job ticket of that state carries each placement and the exception, read by xmllint.
  TlmhostRun const jotf = Tlmhost({"model", "jotf", kPrinter, "--from-state", state});
  ASSERT_EQ(jotf.exitCode, 0) << jotf.err;
  fs::path const ticket = m_root.Path() / "job ticket.xml";
  std::ofstream(ticket) << jotf.out;
  if (!tlm::testing::RunTool({"xmllint", "--version"}).has_value()) GTEST_SKIP() << "xmllint cannot be run";
  auto const xpath = [&](std::string const& expression) {
    auto const answer = tlm::testing::RunTool({"xmllint", "--nonet", "--xpath", expression, ticket.string()});
    return tlm::testing::Chomp(answer.value_or("(xmllint failed)"));
  };
  EXPECT_EQ(xpath("string(count(//insert-sheet/value))"), "2");
  EXPECT_EQ(xpath("string(//insert-sheet/value[1]/insert-after-page-number)"), "3");
  EXPECT_EQ(xpath("string(//insert-sheet/value[1]/insert-count)"), "2");
  EXPECT_EQ(xpath("string(//insert-sheet/value[1]/media)"), "bottom");
  EXPECT_EQ(xpath("string(//insert-sheet/value[2]/insert-after-page-number)"), "7");
  EXPECT_EQ(xpath("string(//insert-sheet/value[2]/media)"), "top");
  EXPECT_EQ(xpath("string(count(//page-overrides/value))"), "0") << "the exception was deleted";
}

// --undo takes the change back in the same process (a state file carries no transactions): the
// overview after the change, an empty line, the overview after the undo, which is also saved.
TEST_F(ModelSpecialPagesCommand, UndoTakesTheChangeBackInTheSameProcess) {
  std::string const state = (m_root.Path() / "undo.state").string();
  ASSERT_EQ(SpecialPages({"insert", "add"}, {"3", "media=top", "--save-state", state}).exitCode, 0);
  ASSERT_EQ(SpecialPages({"insert", "add"}, {"3", "media=auto", "--from-state", state, "--save-state", state}).exitCode,
            0);
  ASSERT_EQ(SpecialPages({"exception", "add"}, {"5", "--from-state", state, "--save-state", state}).exitCode, 0);
  std::vector<std::string> const before{"insert\t3\ttop\t1", "insert\t3\tauto\t1", "exception\t5\t-",
                                        "cover-option\tcover-none"};
  ASSERT_EQ(Lines(SpecialPages({"list"}, {"--from-state", state}).out), before);
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> rest;
    std::vector<std::string> changed;
  } const cases[] = {
      {{"insert", "add"}, {"3,9", "media=bottom"},
       {"insert\t3\ttop\t1", "insert\t3\tauto\t1", "insert\t3\tbottom\t1", "exception\t5\t-",
        "insert\t9\tbottom\t1", "cover-option\tcover-none"}},
      {{"promote"}, {"2"}, {"insert\t3\tauto\t1", "insert\t3\ttop\t1", "exception\t5\t-", "cover-option\tcover-none"}},
      {{"insert", "edit"}, {"1", "--count", "4"},
       {"insert\t3\ttop\t4", "insert\t3\tauto\t1", "exception\t5\t-", "cover-option\tcover-none"}},
      {{"delete"}, {"1,3"}, {"insert\t3\tauto\t1", "cover-option\tcover-none"}},
      {{"exception", "add"},
       {"6"},
       {"insert\t3\ttop\t1", "insert\t3\tauto\t1", "exception\t5-6\t-", "cover-option\tcover-none"}},
      {{"exception", "remove"}, {"5"}, {"insert\t3\ttop\t1", "insert\t3\tauto\t1", "cover-option\tcover-none"}},
      // The cover option follows the cover there and back.
      {{"cover", "set"},
       {"front", "copies=1"},
       {"front-cover\t-\t-", "insert\t3\ttop\t1", "insert\t3\tauto\t1", "exception\t5\t-",
        "cover-option\tcover-front-only"}},
  };
  for (Case const& c : cases) {
    std::vector<std::string> rest = c.rest;
    rest.insert(rest.end(), {"--undo", "--from-state", state, "--save-state", state});
    TlmhostRun const run = SpecialPages(c.words, rest);
    ASSERT_EQ(run.exitCode, 0) << c.words.front() << ": " << run.err;
    std::vector<std::string> expected = c.changed;
    expected.push_back("");
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(Lines(run.out), expected) << c.words.front();
    EXPECT_EQ(Lines(SpecialPages({"list"}, {"--from-state", state}).out), before) << c.words.front();
  }
}

// The limits are the caller's: inserts are refused before anything changes, exceptions after the
// change was made; either way the command fails and saves nothing.
TEST_F(ModelSpecialPagesCommand, LimitsFailWithNothingSaved) {
  std::string const state = (m_root.Path() / "limits.state").string();
  ASSERT_EQ(SpecialPages({"insert", "add"}, {"1,2,3", "--save-state", state}).exitCode, 0);
  ASSERT_EQ(SpecialPages({"exception", "add"}, {"5,7", "--from-state", state, "--save-state", state}).exitCode, 0);
  std::string const saved = ReadWholeFile(state);
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> rest;
    int exitCode;
    std::string err;
  } const cases[] = {
      {{"insert", "add"}, {"4,5", "--max-inserts", "4"}, 1, "tlmhost model special-pages: more than 4 insert placements\n"},
      {{"insert", "edit"}, {"1", "--pages", "9", "--max-inserts", "3"}, 1,
       "tlmhost model special-pages: more than 3 insert placements\n"},
      {{"exception", "add"}, {"9", "--max-exceptions", "2"}, 1,
       "tlmhost model special-pages: more than 2 page ranges of exceptions\n"},
      {{"insert", "add"}, {"4", "--max-inserts", "4"}, 0, ""},
      // Touching 7, the range joins it: still two ranges.
      {{"exception", "add"}, {"8", "--max-exceptions", "2"}, 0, ""},
  };
  for (Case const& c : cases) {
    std::vector<std::string> rest = c.rest;
    rest.insert(rest.end(), {"--from-state", state, "--save-state", state});
    TlmhostRun const run = SpecialPages(c.words, rest);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.rest.front();
    EXPECT_EQ(run.err, c.err) << c.rest.front();
    if (c.exitCode != 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(ReadWholeFile(state) == saved) << "the state changed: " << c.rest.front();
    }
  }
}

// A job ticket carries a page number as a signed 32-bit whole number: pages past 2147483647
// are refused where they are given, with that bound named, and nothing is saved; the last page
// a ticket carries goes into it whole.
TEST_F(ModelSpecialPagesCommand, PagesPastWhatAJobTicketCarriesAreRefused) {
  std::string const state = (m_root.Path() / "pages.state").string();
  ASSERT_EQ(SpecialPages({"exception", "add"}, {"2", "--save-state", state}).exitCode, 0);
  std::string const before = ReadWholeFile(state);
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> rest;
    std::string message;
  } const cases[] = {
      {{"exception", "add"}, {"4294967295"},
       "the page 4294967295 of '4294967295' lies past page 2147483647, the last a job ticket carries"},
      {{"exception", "add"}, {"5-3000000000"},
       "the page 3000000000 of '5-3000000000' lies past page 2147483647, the last a job ticket carries"},
      {{"exception", "remove"}, {"2147483648"},
       "the page 2147483648 of '2147483648' lies past page 2147483647, the last a job ticket carries"},
      {{"insert", "add"}, {"3, 3000000000"},
       "the page 3000000000 of '3, 3000000000' lies past page 2147483647, the last a job ticket carries"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> rest = c.rest;
    rest.insert(rest.end(), {"--from-state", state, "--save-state", state});
    TlmhostRun const run = SpecialPages(c.words, rest);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err.rfind("tlmhost model special-pages: " + c.message, 0), 0u) << run.err;
    EXPECT_TRUE(ReadWholeFile(state) == before) << "the state changed: " << c.message;
  }

  ASSERT_EQ(SpecialPages({"exception", "add"}, {"5-2147483647", "--from-state", state, "--save-state", state}).exitCode,
            0);
  ASSERT_EQ(SpecialPages({"insert", "add"}, {"2147483647", "--from-state", state, "--save-state", state}).exitCode, 0);
  TlmhostRun const jotf = Tlmhost({"model", "jotf", kPrinter, "--from-state", state});
  ASSERT_EQ(jotf.exitCode, 0) << jotf.err;
  fs::path const ticket = m_root.Path() / "job ticket.xml";
  std::ofstream(ticket) << jotf.out;
  if (!tlm::testing::RunTool({"xmllint", "--version"}).has_value()) GTEST_SKIP() << "xmllint cannot be run";
  auto const xpath = [&](std::string const& expression) {
    auto const answer = tlm::testing::RunTool({"xmllint", "--nonet", "--xpath", expression, ticket.string()});
    return tlm::testing::Chomp(answer.value_or("(xmllint failed)"));
  };
  EXPECT_EQ(xpath("string(//page-overrides/value[2]//lower-bound)"), "5") << jotf.out;
  EXPECT_EQ(xpath("string(//page-overrides/value[2]//upper-bound)"), "2147483647") << jotf.out;
  EXPECT_EQ(xpath("string(//insert-sheet/value[1]/insert-after-page-number)"), "2147483647") << jotf.out;
}
