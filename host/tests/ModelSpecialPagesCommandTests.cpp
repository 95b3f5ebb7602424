// tlmhost model special-pages on a printer of a sample model: covers, the cover option and page
// exceptions changed a process at a time through a state file, the page-ordered overview each
// prints, wrong uses refused with nothing saved, and state files that are no regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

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
       {"0, 4294967295", "media=top"},
       {"front-cover\t-\t-", "exception\t0\ttop", "exception\t1\tauto", "exception\t3-5\ttop", "exception\t7\ttop",
        "exception\t4294967295\ttop", "back-cover\t-\t-", "cover-option\tcover-both-different"}},
      // Taking pages out at either end leaves the rest; 1 leaves its exception empty, and it goes.
      {{"exception", "remove"},
       {"0-1,5-4294967295"},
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
