// tlmhost model papers on a printer of Talmo Model 09, whose product data offers named papers
// (its capabilities document lists "media", and the device has the productivity pack that the
// papers by name need): the printer papers of a stock library as the stock-library client leaves
// it for the device address the user entered in the printer's settings, the user's papers changed a process at a time through a state file, the used-in-job mark,
// OK writing the user's stock file (checked with xmllint), and wrong uses that change and save
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "InstalledPackageTest.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

/// A sample model whose product data offers named papers.
constexpr char kPapersModel[] = "Talmo Model 09";

class ModelPapersCommand : public tlm::testing::InstalledPackageTest<> {
 protected:
  static constexpr char const* kPrinter = kPapersModel;

  void SetUp() override {
    InstalledPackageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  /// "model papers WORD PRINTER REST..."
  TlmhostRun Papers(std::string const& word, std::vector<std::string> rest) {
    std::vector<std::string> args{"model", "papers", word, kPrinter};
    args.insert(args.end(), rest.begin(), rest.end());
    return Tlmhost(args);
  }
  /// The user's "Talmo" folder below the test's root, made on the first import.
  fs::path StockFolder() {
    for (auto const& entry : fs::recursive_directory_iterator(m_root.Path() / "c" / "Users"))
      if (entry.is_directory() && entry.path().filename() == "Talmo") return entry.path();
    return {};
  }
  std::string State() { return (m_root.Path() / "named papers.state").string(); }
  /// The device's address, entered as a user does in the printer's own settings (a printer
  /// properties session, applied): the printer's stock file is named after it.
  void EnterDeviceAddress(std::string const& address) {
    TlmhostRun const set = Tlmhost({"app", "settings", "set", kPrinter, "tlmd-device-bidi-ip-address=" + address,
                                    "--session", "properties", "--apply"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
  }
};

}  // namespace

// The printer papers come from the library the client fetched, in name order without case.
TEST_F(ModelPapersCommand, ListsThePrinterPapersOfTheStockLibrary) {
  EnterDeviceAddress("10.1.2.3");
  ASSERT_EQ(Papers("list", {}).exitCode, 0);  // makes the user's folder
  fs::path const folder = StockFolder();
  ASSERT_FALSE(folder.empty());
  fs::copy_file(fs::path(TLM_SOURCE_DIR) / "datamodel/namedpaper/tests/data/PrinterStockLibrary.vdp",
                folder / "TlmPrinterStocks_10_1_2_3.vdp");
  TlmhostRun const run = Papers("list", {"--printer"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"blue labels\tprinter\t-\t-\t-", "Glossy Cover\tprinter\t-\t-\t-",
                                                      "Tray Plain 80\tprinter\t-\t-\t-"}));
}

// Each step is a process of its own that takes the model from the state file and saves it back.
TEST_F(ModelPapersCommand, StepsThroughAStateFile) {
  std::vector<std::string> const io{"--from-state", State(), "--save-state", State()};
  struct Step {
    std::string word;
    std::vector<std::string> rest;
    std::vector<std::string> lines;
  } const steps[] = {
      {"list", {"--user"}, {}},
      {"add", {"Plain", "tlmd-use-media-by-name=true"}, {"Plain\tuser\tname-only\t-\t-"}},
      {"add", {"bond"}, {"bond\tuser\tname-only\t-\t-", "Plain\tuser\tname-only\t-\t-"}},
      // By name into the job: the job names the paper and the list it came from.
      {"use", {"Plain", "job"}, {"bond\tuser\tname-only\t-\t-", "Plain\tuser\tname-only\t-\tused"}},
      {"edit", {"bond", "tlmd-use-media-by-name=true"}, {"bond\tuser\tname-only\t-\t-", "Plain\tuser\tname-only\t-\tused"}},
      // OK in the process that changed the papers writes them.
      {"delete", {"Plain", "--ok"}, {"bond\tuser\tname-only\t-\t-"}},
  };
  for (Step const& step : steps) {
    std::vector<std::string> rest = step.rest;
    rest.insert(rest.end(), io.begin(), io.end());
    if (!fs::exists(State())) rest.erase(rest.end() - 4, rest.end() - 2);
    TlmhostRun const run = Papers(step.word, rest);
    ASSERT_EQ(run.exitCode, 0) << step.word << ": " << run.err;
    EXPECT_EQ(Lines(run.out), step.lines) << step.word;
  }
  // OK wrote the user's papers; xmllint reads the file and finds the one paper.
  fs::path const file = StockFolder() / "TlmUserStocks.vdp";
  ASSERT_TRUE(fs::exists(file));
  auto const count = tlm::testing::RunTool(
      {"xmllint", "--nonet", "--xpath", "count(/vcdl/current-settings/tlmd-user-paper-col/media-col-database/value)",
       file.string()});
  if (count) {
    EXPECT_EQ(tlm::testing::Chomp(*count), "1");
  }
  // An OK without a change writes nothing.
  fs::remove(file);
  ASSERT_EQ(Papers("list", {"--ok", "--from-state", State()}).exitCode, 0);
  EXPECT_FALSE(fs::exists(file));
}

// Wrong uses: exit 2, nothing on stdout, and the state file stays as it was.
TEST_F(ModelPapersCommand, WrongUsesChangeAndSaveNothing) {
  ASSERT_EQ(Papers("add", {"Kept", "--save-state", State()}).exitCode, 0);
  std::string const before = tlm::testing::ReadWholeFile(State());
  struct Case {
    std::string word;
    std::vector<std::string> rest;
    char const* message;
  } const cases[] = {
      {"frob", {}, "unknown operation 'frob'"},
      {"use", {"Nowhere", "job"}, "the current list has no paper 'Nowhere'"},
      {"use", {"Kept", "tray"}, "a paper is used in job, cover-front, cover-back or insert, not 'tray'"},
      {"delete", {"Kept", "Missing"}, "the user has no paper 'Missing'"},
      {"add", {"Kept"}, "the user has a paper 'Kept' already"},
      {"add", {"New", "media=no-such-paper"}, "media"},
      {"edit", {"Kept", "no-equals"}, "'no-equals' is not PATH=VALUE"},
      {"copy-to-user", {"Missing"}, "the printer has no paper 'Missing'"},
      {"list", {"--printer", "--user"}, "give one of --printer and --user"},
      {"refresh", {"--user"}, "--printer and --user go with list"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> rest = c.rest;
    rest.insert(rest.end(), {"--from-state", State(), "--save-state", State()});
    TlmhostRun const run = Papers(c.word, rest);
    EXPECT_EQ(run.exitCode, 2) << c.word << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.word;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(tlm::testing::ReadWholeFile(State()), before) << c.word;
  }
}

// The refresh without a device interface (a model from a state file) imports nothing and keeps
// the papers.
TEST_F(ModelPapersCommand, RefreshWithoutADeviceKeepsThePapers) {
  ASSERT_EQ(Papers("add", {"Kept", "--save-state", State()}).exitCode, 0);
  TlmhostRun const run = Papers("refresh", {"--from-state", State()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>{});
  EXPECT_EQ(Lines(Papers("list", {"--user", "--from-state", State()}).out),
            std::vector<std::string>{"Kept\tuser\tname-only\t-\t-"});
}

// The user's stock file is read once, when the papers are first loaded: the steps after it take
// the papers from the state, so a paper added without OK stays and a deleted one stays deleted,
// until an OK writes them.
TEST_F(ModelPapersCommand, UnsavedChangesStayBetweenStepsOnceTheStockFileExists) {
  std::vector<std::string> const io{"--from-state", State(), "--save-state", State()};
  struct Step {
    std::string word;
    std::vector<std::string> rest;
    std::vector<std::string> lines;
  } const steps[] = {
      {"list", {"--user"}, {}},
      {"add", {"Kept", "--ok"}, {"Kept\tuser\tname-only\t-\t-"}},
      {"add", {"Unsaved"}, {"Kept\tuser\tname-only\t-\t-", "Unsaved\tuser\tname-only\t-\t-"}},
      {"list", {"--user"}, {"Kept\tuser\tname-only\t-\t-", "Unsaved\tuser\tname-only\t-\t-"}},
      {"delete", {"Kept"}, {"Unsaved\tuser\tname-only\t-\t-"}},
      {"list", {"--user"}, {"Unsaved\tuser\tname-only\t-\t-"}},
      {"delete", {"Unsaved"}, {}},
      {"list", {"--user"}, {}},
  };
  for (Step const& step : steps) {
    std::vector<std::string> rest = step.rest;
    rest.insert(rest.end(), io.begin(), io.end());
    if (!fs::exists(State())) rest.erase(rest.end() - 4, rest.end() - 2);
    TlmhostRun const run = Papers(step.word, rest);
    ASSERT_EQ(run.exitCode, 0) << step.word << ": " << run.err;
    EXPECT_EQ(Lines(run.out), step.lines) << step.word << " " << step.rest.front();
    if (step.word == "add" && step.rest.back() == "--ok") {
      ASSERT_TRUE(fs::exists(StockFolder() / "TlmUserStocks.vdp"));
    }
  }
  // A model without a state still reads the file: the paper OK kept.
  EXPECT_EQ(Lines(Papers("list", {"--user"}).out), std::vector<std::string>{"Kept\tuser\tname-only\t-\t-"});
}

// A damaged user stock file is named with its fault on stderr; the papers can still be listed
// and changed, and OK after a change writes a readable file over the damaged one.
TEST_F(ModelPapersCommand, ADamagedUserStockFileIsNamedAndCanBeReplaced) {
  ASSERT_EQ(Papers("add", {"Kept", "--ok"}).exitCode, 0);
  fs::path const file = StockFolder() / "TlmUserStocks.vdp";
  std::string const whole = tlm::testing::ReadWholeFile(file);
  ASSERT_GT(whole.size(), 200u);
  std::string const nested =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE vcdl [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<vcdl><current-settings>&c;</current-settings></vcdl>\n";
  for (std::string const& damaged : {whole.substr(0, 200), nested}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    TlmhostRun const list = Papers("list", {"--user"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err.rfind("tlmhost model papers: the user's stock file ", 0), 0u) << list.err;
    EXPECT_NE(list.err.find("TlmUserStocks.vdp cannot be read ("), std::string::npos) << list.err;
    EXPECT_EQ(std::count(list.err.begin(), list.err.end(), '\n'), 1) << list.err;
  }
  TlmhostRun const replaced = Papers("add", {"Fresh", "--ok"});
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
  TlmhostRun const after = Papers("list", {"--user"});
  EXPECT_EQ(after.exitCode, 0);
  EXPECT_EQ(after.err, "");
  EXPECT_EQ(Lines(after.out), std::vector<std::string>{"Fresh\tuser\tname-only\t-\t-"});
}

// A paper's name is shown and stored as written: controls and format characters are refused, as
// printer names refuse them, and so is a name past 255 characters; names are one paper when
// they are equal but for case (as the papers compare) or are two spellings of one text.
TEST_F(ModelPapersCommand, PaperNamesAreCheckedAndComparedAsThePapersCompare) {
  ASSERT_EQ(Papers("list", {"--user", "--save-state", State()}).exitCode, 0);
  std::string const before = tlm::testing::ReadWholeFile(State());
  std::string const refusal = "cannot name a paper: 1 to 255 characters, no control, bidirectional or zero-width character";
  struct Case {
    std::string word;
    std::vector<std::string> rest;
    std::string message;
  } const cases[] = {
      {"add", {"Bell\a"}, "'Bell\\x07' " + refusal},
      {"add", {"Tab\tName"}, "'Tab\\tName' " + refusal},
      {"add", {"abc\xE2\x80\xAE" "fdp.exe"}, "'abc\\u202Efdp.exe' " + refusal},
      {"add", {"zero\xE2\x80\x8Bwidth"}, "'zero\\u200Bwidth' " + refusal},
      {"add", {std::string(256, 'n')}, "'" + std::string(256, 'n') + "' " + refusal},
  };
  for (Case const& c : cases) {
    std::vector<std::string> rest = c.rest;
    rest.insert(rest.end(), {"--from-state", State(), "--save-state", State()});
    TlmhostRun const run = Papers(c.word, rest);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tlmhost model papers: " + c.message, 0), 0u) << run.err;
    EXPECT_TRUE(tlm::testing::ReadWholeFile(State()) == before) << "the state changed: " << c.message;
  }
  std::vector<std::string> const io{"--from-state", State(), "--save-state", State()};
  auto step = [&](std::string const& word, std::vector<std::string> rest) {
    rest.insert(rest.end(), io.begin(), io.end());
    return Papers(word, rest);
  };
  std::string const longest(255, 'n');
  ASSERT_EQ(step("add", {longest}).exitCode, 0);
  // "Café" composed, then decomposed (e and U+0301): one text, so one paper.
  TlmhostRun const composed = step("add", {"Caf\xC3\xA9"});
  ASSERT_EQ(composed.exitCode, 0) << composed.err;
  EXPECT_EQ(Lines(composed.out),
            (std::vector<std::string>{"Caf\xC3\xA9\tuser\tname-only\t-\t-", longest + "\tuser\tname-only\t-\t-"}));
  for (std::string const& same : std::vector<std::string>{"Cafe\xCC\x81", "CAF\xC3\x89", std::string(255, 'N')}) {
    TlmhostRun const twice = step("add", {same});
    EXPECT_EQ(twice.exitCode, 2) << same;
    EXPECT_NE(twice.err.find("already"), std::string::npos) << twice.err;
  }
  // Found by either spelling and either case.
  TlmhostRun const deleted = step("delete", {"CAFE\xCC\x81"});
  ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
  EXPECT_EQ(Lines(deleted.out), std::vector<std::string>{longest + "\tuser\tname-only\t-\t-"});
}

// A damaged printer stock file (the device's library as the client left it) is named with its
// fault as the user's is, and the user's papers stay usable.
TEST_F(ModelPapersCommand, ADamagedPrinterStockFileIsNamed) {
  EnterDeviceAddress("10.1.2.3");
  ASSERT_EQ(Papers("add", {"Kept", "--ok"}).exitCode, 0);
  fs::path const file = StockFolder() / "TlmPrinterStocks_10_1_2_3.vdp";
  std::string const library = tlm::testing::ReadWholeFile(fs::path(TLM_SOURCE_DIR) /
                                                          "datamodel/namedpaper/tests/data/PrinterStockLibrary.vdp");
  std::ofstream(file, std::ios::binary) << library.substr(0, library.size() / 2);
  TlmhostRun const list = Papers("list", {"--printer"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.err.rfind("tlmhost model papers: the printer's stock file ", 0), 0u) << list.err;
  EXPECT_NE(list.err.find("TlmPrinterStocks_10_1_2_3.vdp cannot be read ("), std::string::npos) << list.err;
  TlmhostRun const user = Papers("list", {"--user"});
  EXPECT_EQ(user.exitCode, 0) << user.err;
  EXPECT_EQ(Lines(user.out), std::vector<std::string>{"Kept\tuser\tname-only\t-\t-"});
}
