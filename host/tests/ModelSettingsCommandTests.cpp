// tlmhost model settings on a printer of a sample model: the current settings and capabilities
// built from the model's host settings table, secrets never shown, the wrong uses; and the
// reading of host settings tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ProductSettingsSource.h"
#include "KeptDevmode.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

// Serves as the printer's name and as the model's: SetUp passes it for both, so messages that
// quote either one show the same text.
constexpr char kPrinter[] = "Talmo Model 31";

// Splits at newlines and drops them. A newline at the end adds no empty last line, a last line
// without one still counts, and empty text gives an empty vector.
std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so an expected line must carry its closing tab even where the last column
// is empty; a mere prefix of a printed line does not match.
bool HasLine(std::string const& text, std::string const& line) {
  for (std::string const& each : Lines(text))
    if (each == line) return true;
  return false;
}

// GoogleTest builds a new fixture object for each test, so each starts from its own root with a
// fresh installation and one printer. That is what lets tests append to the settings table, delete
// it or put something else in its place without disturbing the others.
class ModelSettingsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body does not run, so a build without the package
    // reports these tests as skipped rather than failed.
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    // The package is installed before a printer of one of its models is added. A fatal failure in
    // either step also keeps the test body from running on a half-made setup.
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  // Each run gets the same root, so what one command leaves there, such as an added printer or a
  // saved state, is there for the next command of the same test.
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  // The model's host settings table as the printer's product data holds it.
  fs::path HostSettingsFile() {
    // Gives the first match in an unspecified directory order, which is good enough while one
    // table exists or when only its presence matters. With no match the path is empty, so callers
    // assert on that before they write to it or remove it.
    for (auto const& entry : fs::recursive_directory_iterator(m_root.Path()))
      if (entry.path().filename() == "HostSettings.tsv") return entry.path();
    return {};
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(ModelSettingsCommand, ListsTheFactoryDefaultsAndTheCapabilities) {
  // The factory defaults: the DEVMODE the installation stored (read last, with the base driver's
  // default colour and ICM method) is not in the way.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kPrinter));
  // The x-dimension expected below is Letter's width in hundredths of a millimetre: 8.5 inches
  // times 2540 is 21590.
  TlmhostRun current = Tlmhost({"model", "settings", kPrinter});
  ASSERT_EQ(current.exitCode, 0) << current.err;
  // Four tabs make five columns: name, type, whether a value is specified, the value and its
  // display text. The tabs are there even when the display text is empty, as for copies.
  for (std::string const& line : Lines(current.out)) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
  // The collation is the application's at the factory, which leaves the printer's own without a
  // value; the DEVMODE's collation is collated.
  for (char const* line : {"copies\tAVTE_INTEGER\tspecified\t1\t", "sheet-collate\tAVTE_OPTION\tunspecified\tcollated\t",
                           "tlmd-collation-selection\tAVTE_OPTION\tspecified\tselected-application-collation\t",
                           "tlmd-ms-collation\tAVTE_OPTION\tspecified\tcollated\t",
                           "tlmd-ms-color-mode\tAVTE_OPTION\tspecified\tcolor\tColor",
                           "sides\tAVTE_OPTION\tspecified\tone-sided\t1-Sided",
                           // The media handler's defaults: the host profile's paper locale is the
                           // United States'.
                           "tlmd-anchor-point\tAVTE_OPTION\tspecified\tdrv-anchor-point-center\t",
                           "tlmd-application-col/media-col/tlmd-media-size-option\tAVTE_OPTION\tspecified\tna-letter\t"
                           "Letter (8.5 x 11 in)",
                           "tlmd-application-col/media-col/media-size/x-dimension\tAVTE_DIMENSION\tspecified\t21590\t"})
    EXPECT_TRUE(HasLine(current.out, line)) << line << "\n" << current.out;

  // With --capabilities the names end in -supported and the values tell what is allowed: a range
  // as low x high, such as 1x999, or a list joined by commas. Since whole lines are compared, the
  // order within a list is checked too.
  TlmhostRun capabilities = Tlmhost({"model", "settings", kPrinter, "--capabilities"});
  ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
  for (char const* line : {"copies-supported\tAVTE_RANGEOFINTEGER\tspecified\t1x999\t",
                           "sheet-collate-supported\tAVTE_LISTOFVALUES\tspecified\tcollated,uncollated\t",
                           // The default size Letter, which the host table does not offer, lives
                           // on as a custom size beside Mixed_Sizes once the media handler handles it.
                           "media-col/tlmd-media-size-option-supported\tAVTE_LISTOFVALUES\tspecified\t"
                           "Mixed_Sizes,na-letter\t",
                           "tlmd-media-size-custom-name-supported\tAVTE_RANGEOFINTEGER\tspecified\t1x31\t",
                           // In the order of the product data's capabilities document.
                           "tlmd-honor-output-size-supported\tAVTE_LISTOFVALUES\tspecified\t"
                           "honor-last-output-size-false,honor-last-output-size-true\t"})
    EXPECT_TRUE(HasLine(capabilities.out, line)) << line << "\n" << capabilities.out;
}

// A model saved after building it lists, built again from that state, the same lines.
TEST_F(ModelSettingsCommand, StateSavedAndLoadedListsTheSameSettings) {
  std::string const state = (m_root.Path() / "model.state").string();
  // One round lists the settings, the other the capabilities. Both use the same state file, so
  // each load must directly follow its own save; the extra arguments go to both commands to keep
  // the two listings comparable.
  for (std::vector<std::string> extra : {std::vector<std::string>{}, {"--capabilities"}}) {
    std::vector<std::string> save{"model", "settings", kPrinter, "--save-state", state};
    std::vector<std::string> load{"model", "settings", kPrinter, "--from-state", state};
    save.insert(save.end(), extra.begin(), extra.end());
    load.insert(load.end(), extra.begin(), extra.end());
    TlmhostRun saved = Tlmhost(save);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    TlmhostRun loaded = Tlmhost(load);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    std::vector<std::string> before = Lines(saved.out), after = Lines(loaded.out);
    // Sorting leaves the order of the lines out of the comparison, while a lost, added or doubled
    // line still makes the vectors differ.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    // Two empty listings would compare equal and prove nothing.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after);
  }
}

TEST_F(ModelSettingsCommand, SecretDefaultsAreNeverShown) {
  fs::path const table = HostSettingsFile();
  ASSERT_FALSE(table.empty());
  // Append mode keeps the rows already there. The stream is a temporary that closes at the end of
  // this statement, so the row is on disk before the command below reads the table.
  std::ofstream(table, std::ios::app) << "tlmd-job-billing-id-passcode\tany\tsesame-4711\n";
  TlmhostRun run = Tlmhost({"model", "settings", kPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("sesame-4711"), std::string::npos);
  // The absence of the secret alone would also hold if the row had been ignored; this shows that
  // the setting is listed, with its value replaced.
  EXPECT_NE(run.out.find("tlmd-job-billing-id-passcode\tAVTE_STRING\tspecified\t(hidden)\t"), std::string::npos)
      << run.out;
}

TEST_F(ModelSettingsCommand, WrongUsesAndBrokenTablesAreRefused) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Plain"}).exitCode, 0);  // the universal driver: no product data
  std::string const usage =
      "usage: tlmhost model settings PRINTER [--capabilities] [--plugin] [--save-state FILE | --from-state FILE]";
  // Exit code 2 stands for a wrong command line, 1 for a well-formed one whose printer cannot
  // serve it. A second --capabilities counts as an unknown option.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the first line of stderr
  } const cases[] = {
      {{"model", "settings"}, 2, usage},
      {{"model", "settings", "A", "B"}, 2, usage},
      {{"model", "settings", kPrinter, "--save-state", "a", "--from-state", "b"},
       2,
       "tlmhost model settings: --save-state and --from-state exclude each other"},
      {{"model", "settings", kPrinter, "--capabilities", "--capabilities"},
       2,
       "tlmhost model settings: unknown option --capabilities"},
      {{"model", "settings", "Nowhere"},
       1,
       "tlmhost model settings: cannot open printer 'Nowhere': The printer name is invalid."
       " No printer of that name is installed; `tlmhost printer list` lists them."},
      {{"model", "settings", "Plain"},
       1,
       "tlmhost model settings: printer 'Plain' is not of a model of the installed driver package"},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
    // Only the first line of stderr is compared. If there is no newline, find gives npos and
    // substr keeps the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err) << c.args.back();
  }

  fs::path const table = HostSettingsFile();
  ASSERT_FALSE(table.empty());
  std::string const rows = tlm::testing::ReadWholeFile(table);
  std::string const added = std::to_string(std::count(rows.begin(), rows.end(), '\n') + 1);  // the appended row's line
  // Well formed, but its default 12 lies above the range's upper end 9, so the row is refused for
  // its value and not for its shape.
  std::ofstream(table, std::ios::app) << "copies\trange:1-9\t12\n";
  TlmhostRun run = Tlmhost({"model", "settings", kPrinter});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("HostSettings.tsv:" + added + ": the default of copies lies outside its range"),
            std::string::npos)
      << run.err;
}

// A FIFO or a folder where the table belongs is refused at once: the FIFO blocked the command.
TEST_F(ModelSettingsCommand, ATableThatIsNoRegularFileIsRefused) {
  fs::path const table = HostSettingsFile();
  ASSERT_FALSE(table.empty());
  // The path has to be free first, as mkfifo fails on a name that exists. The table is looked up
  // before this, while it can still be found by its name.
  fs::remove(table);
  // Nothing opens the writing end, so an ordinary blocking open for reading would wait without
  // end.
  ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
  TlmhostRun fifo = Tlmhost({"model", "settings", kPrinter});
  EXPECT_EQ(fifo.exitCode, 1);
  EXPECT_EQ(fifo.out, "");
  std::string const refused = "HostSettings.tsv is not a regular file\n";
  // The size check comes first because the subtraction is unsigned: a text shorter than the tail
  // would wrap round to a huge position, and compare would throw.
  auto endsWith = [](std::string const& text, std::string const& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(endsWith(fifo.err, refused)) << fifo.err;
  fs::remove(table);
  fs::create_directory(table);
  TlmhostRun folder = Tlmhost({"model", "settings", kPrinter});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_TRUE(endsWith(folder.err, refused)) << folder.err;
}

// Every sample model the package installs builds its model; a model is found without case, and
// a model whose product data lacks its table is named.
TEST_F(ModelSettingsCommand, EveryInstalledModelListsItsSettings) {
  std::ifstream list(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  std::string line;
  std::getline(list, line);  // the header
  int models = 0;
  while (std::getline(list, line)) {
    // The model's name is the first column; a line without a tab would be taken whole.
    std::string const model = line.substr(0, line.find('\t'));
    // The prefix keeps these printers apart from the one SetUp has already added under a model's
    // bare name.
    std::string const printer = "P " + model;
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", model}).exitCode, 0) << model;
    TlmhostRun run = Tlmhost({"model", "settings", printer});
    EXPECT_EQ(run.exitCode, 0) << model << ": " << run.err;
    EXPECT_NE(run.out.find("copies\tAVTE_INTEGER\tspecified\t1"), std::string::npos) << model;
    ++models;
  }
  // Pins the number of models, and also catches a list that could not be opened or has no rows,
  // for which the loop would pass without checking anything.
  EXPECT_EQ(models, 10);

  // The model is asked for in another case, yet the reply must give its name as the package spells
  // it.
  TlmhostRun lower = Tlmhost({"printer", "add", "Lower", "--model", "talmo MODEL 31"});
  ASSERT_EQ(lower.exitCode, 0) << lower.err;
  EXPECT_EQ(lower.out, "added printer Lower on LPT1: with Talmo Model 31\n");
  EXPECT_EQ(Tlmhost({"model", "settings", "Lower"}).exitCode, 0);

  fs::path const table = HostSettingsFile();
  ASSERT_FALSE(table.empty());
  // Several models have printers by now, so every table found is removed; the first match alone
  // might belong to a model other than the one asked for below.
  for (auto const& entry : fs::recursive_directory_iterator(m_root.Path()))
    if (entry.path().filename() == "HostSettings.tsv") fs::remove(entry.path());
  TlmhostRun missing = Tlmhost({"model", "settings", kPrinter});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err,
            "tlmhost model settings: model 'Talmo Model 31' has no host settings table (HostSettings.tsv in its "
            "product data)\n");
}

// Each malformed row is refused with its line; a good table gives its rows.
TEST(HostSettingsTable, ReadsRowsAndRefusesMalformedOnes) {
  std::string const header = "# a comment\nfeature\tcapability\tdefault\n";
  std::istringstream good(header + "copies\trange:1-99\t3\nsides\tvalues:one-sided,two-sided-long-edge\t\n"
                                   "requesting-user-name\tany\tfred\n");
  // The rows come from the stream; the name serves for the messages. An empty default, as in the
  // sides row, is accepted.
  std::vector<ProductSettingRow> rows = ReadProductSettings(good, "t.tsv");
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].form, ProductSettingRow::Form::Range);
  EXPECT_EQ(rows[0].high, 99);
  EXPECT_EQ(rows[1].values, (std::vector<std::string>{"one-sided", "two-sided-long-edge"}));
  EXPECT_EQ(rows[2].defaultValue, "fred");
  // A fixed capability sets the flag and leaves its one value as the whole list. The default may
  // repeat that value, but a different one is refused, as the last case below shows.
  std::istringstream fixed(header + "sides\tfixed:one-sided\tone-sided\n");
  rows = ReadProductSettings(fixed, "t.tsv");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_TRUE(rows[0].fixed);
  EXPECT_EQ(rows[0].values, (std::vector<std::string>{"one-sided"}));

  // Each text has a single defect, so the message shows which check caught it. A row with the
  // capability any still has its default checked against the feature: copies wants a number, sides
  // one of its known values.
  struct Case {
    std::string text;
    std::string message;
  } const cases[] = {
      {"", "t.tsv:0: no header line"},
      {"feature\tdefault\n", "t.tsv:1: the header must be 'feature\tcapability\tdefault'"},
      {header + "copies\trange:1-99\n", "t.tsv:3: a row has three columns: feature, capability, default"},
      {header + "no-such-feature\tany\t\n", "t.tsv:3: unknown feature 'no-such-feature'"},
      {header + "sides\tvalues:one-sided,sideways\t\n", "t.tsv:3: unknown value 'sideways' of sides"},
      {header + "sides\tvalues:\t\n", "t.tsv:3: no values in 'values:'"},
      {header + "copies\trange:9-1\t\n", "t.tsv:3: a range is 'range:LOW-HIGH' with LOW <= HIGH, not 'range:9-1'"},
      {header + "copies\tvalues:one-sided\t\n", "t.tsv:3: copies has no option values"},
      {header + "sides\trange:1-2\t\n", "t.tsv:3: sides is not a number"},
      {header + "copies\tany\tmany\n", "t.tsv:3: the default of copies is a number"},
      {header + "sides\tany\tsideways\n", "t.tsv:3: unknown value 'sideways' of sides"},
      {header + "copies\tlots\t\n",
       "t.tsv:3: a capability is 'values:A,B', 'fixed:A', 'range:LOW-HIGH' or 'any', not 'lots'"},
      {header + "sides\tfixed:\t\n", "t.tsv:3: a fixed capability is 'fixed:A' with one value, not 'fixed:'"},
      {header + "sides\tfixed:one-sided,two-sided-long-edge\t\n",
       "t.tsv:3: a fixed capability is 'fixed:A' with one value, not 'fixed:one-sided,two-sided-long-edge'"},
      {header + "sides\tfixed:sideways\t\n", "t.tsv:3: unknown value 'sideways' of sides"},
      {header + "copies\tfixed:one-sided\t\n", "t.tsv:3: copies has no option values"},
      {header + "sides\tfixed:one-sided\ttwo-sided-long-edge\n",
       "t.tsv:3: the default of sides is its fixed value one-sided"},
  };
  for (Case const& c : cases) {
    std::istringstream in(c.text);
    try {
      ReadProductSettings(in, "t.tsv");
      // Reached only if the reader throws nothing. It records the failure without ending the test,
      // so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (std::runtime_error const& failure) {
      // The message is a std::string, so this compares the texts and not the pointers, and it
      // wants the whole message, file name and line number included.
      EXPECT_EQ(failure.what(), c.message);
    }
  }
}

}  // namespace
