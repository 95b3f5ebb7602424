// tlmhost model custom-size: a size added, modified and deleted through the driver UI's events, as
// dict pagesizes --custom then shows the user's sizes, and the refused uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../communications/commdll/tests/HiveValue.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

// Each test builds a new fixture, so it starts with its own root, a fresh install and no custom
// sizes from another test. Within a test, the tlmhost runs share state through that root: a size
// saved by one run is what the next run lists, changes or refuses.
class ModelCustomSizeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the built model table there is nothing to install, so the test is reported as
    // skipped instead of failed. A skip raised in SetUp also keeps the test body from running.
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    // The order matters: the printer names a driver model, so the driver is installed first. A
    // fatal failure here stops the test before its body, which relies on printer P.
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", "P", "--model", "Talmo Model 25"}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  // The user's custom sizes as dict pagesizes --custom lists them: name, width, length, units.
  std::vector<std::string> Sizes() {
    TlmhostRun run = Tlmhost({"dict", "pagesizes", "P", "--custom"});
    // This check is a non-fatal EXPECT because gtest's ASSERT macros work only in functions
    // returning void. After a failure the parse still runs on whatever output there is.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> sizes;
    std::size_t at = 0;
    // The leading tab is part of the match, so only a cell that begins with custom_size[ counts,
    // not the same text inside another cell.
    while ((at = run.out.find("\tcustom_size[", at)) != std::string::npos) {
      std::size_t const end = run.out.find('\n', at);
      // Starts one past the matched tab, so cells[0] is the custom_size[...] cell and whatever
      // precedes it on the row is dropped.
      std::string line = run.out.substr(at + 1, end - at - 1);
      std::vector<std::string> cells;
      // Splits on tabs only, so a name with spaces stays in one cell. The break comes before the
      // step, so start is never computed from npos.
      for (std::size_t start = 0, tab;; start = tab + 1) {
        tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
      }
      // A row needs at least four cells from the match on; later ones are ignored. Cells
      // custom_size[Photo], 150000, 215900 and mm become "custom_size[Photo] 150000 215900 mm".
      sizes.push_back(cells[0] + " " + cells[1] + " " + cells[2] + " " + cells[3]);
      // Resumes at the row's newline. If the last row has none, at becomes npos, the next find
      // fails and the loop ends.
      at = end;
    }
    return sizes;
  }
  tlm::testing::TempRoot m_root;
};

}  // namespace

TEST_F(ModelCustomSizeCommand, AddModifyAndDelete) {
  TlmhostRun add = Tlmhost({"model", "custom-size", "add", "P", "Photo", "215.9", "150"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(add.out, "added custom size Photo\n");
  // Sides are listed in thousandths of a millimeter with the shorter one as the width, whatever
  // order they were typed in: 215.9 by 150 gives width 150000 and length 215900.
  EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[Photo] 150000 215900 mm"}));
  // Renamed and resized in inches: the old name is gone.
  TlmhostRun modify = Tlmhost({"model", "custom-size", "modify", "P", "Photo", "Card", "4", "6", "--inches"});
  ASSERT_EQ(modify.exitCode, 0) << modify.err;
  EXPECT_EQ(modify.out, "modified custom size Photo as Card\n");
  // The same unit holds for a size given in inches: 4 x 25.4 mm is 101600 and 6 x 25.4 mm is
  // 152400. Only the last cell records that inches were used.
  EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[Card] 101600 152400 in"}));
  TlmhostRun del = Tlmhost({"model", "custom-size", "delete", "P", "Card"});
  ASSERT_EQ(del.exitCode, 0) << del.err;
  EXPECT_EQ(Sizes(), std::vector<std::string>{});
}

TEST_F(ModelCustomSizeCommand, RefusedUsesChangeNothing) {
  // Keep is both the target of some refused commands and the witness that none of them changed
  // anything.
  ASSERT_EQ(Tlmhost({"model", "custom-size", "add", "P", "Keep", "100", "100"}).exitCode, 0);
  // Exit code 1 goes with a name or printer that is refused, 2 with a malformed command line or a
  // bad side. Several rows expecting 1 also have 10 mm sides, below the 25.4 mm minimum, so they
  // fix the order too: the name or printer is reported before the minimum side.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    // A fragment that must occur somewhere in stderr, not the whole message.
    std::string err;
  } const cases[] = {
      {{"model", "custom-size", "delete", "P", "None"}, 1, "the current user has no custom size 'None'"},
      {{"model", "custom-size", "modify", "P", "None", "X", "10", "10"}, 1, "no custom size 'None'"},
      {{"model", "custom-size", "add", "P", "a\\b", "10", "10"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "add", "P", std::string(32, 'n'), "10", "10"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "add", "P", "Next Custom Form Id", "10", "10"}, 1, "cannot name a custom size"},
      // Shown as written, as a printer's name: no bidirectional or zero-width control.
      {{"model", "custom-size", "add", "P", "Letter\u202Efdp", "100", "100"}, 1,
       "cannot name a custom size: 1 to 31 characters, no backslash and no control, bidirectional or zero-width character"},
      {{"model", "custom-size", "add", "P", "Ke\u200Dep", "100", "100"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "modify", "P", "Keep", "Keep\u2066", "100", "100"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "add", "P", "Zero", "0", "10"}, 2, "a side must be a positive number"},
      // A side below an inch, the smallest a custom size may have.
      {{"model", "custom-size", "add", "P", "Tiny", "1", "1"}, 2,
       "a side must be at least 25.4 mm (1 inch), the smallest side of a custom size"},
      {{"model", "custom-size", "add", "P", "Thin", "25.3", "200"}, 2, "a side must be at least 25.4 mm"},
      {{"model", "custom-size", "add", "P", "Thin", "0.99", "8", "--inches"}, 2, "a side must be at least 25.4 mm"},
      {{"model", "custom-size", "modify", "P", "Keep", "Keep", "100", "0.001"}, 2, "a side must be at least 25.4 mm"},
      {{"model", "custom-size", "add", "P", "Big", "1e9", "10"}, 2, "a side must be a positive number"},
      {{"model", "custom-size", "add", "P", "Few", "10"}, 2, "usage: tlmhost model custom-size"},
      {{"model", "custom-size", "delete", "P", "Keep", "--inches"}, 2, "delete takes no --inches"},
      {{"model", "custom-size", "rename", "P", "Keep"}, 2, "usage: tlmhost model custom-size"},
      {{"model", "custom-size", "add", "Q", "X", "10", "10"}, 1, "Q"},
      {{"model", "custom-size", "add", "P", std::string(65536, 'l'), "10", "10"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "add", "P", "X", "10", "10", "--metric"}, 2, "unknown option --metric"},
      {{"model", "custom-size", "add", "P", "X", "10", "10", "--inches", "--inches"}, 2, "usage:"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args[c.args.size() - 1]);
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // All rows run against one root, so a command wrongly accepted shows up here in its own row
    // and can fail the rows after it.
    EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[Keep] 100000 100000 mm"}));
  }
}

TEST_F(ModelCustomSizeCommand, ANameWithALeadingDashAfterTheEndOfOptions) {
  // The -- lets -wide be read as the name instead of as an option.
  TlmhostRun add = Tlmhost({"model", "custom-size", "add", "P", "--", "-wide", "300", "200"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[-wide] 200000 300000 mm"}));
}

// The user's sizes are kept under their names, which the registry compares without case: saving
// a size under a name the user has (in any case) would replace that size, so an add of it, or a
// modify that renames another size to it, is refused and changes nothing. A size keeps its own
// name, in any case, when it is modified.
TEST_F(ModelCustomSizeCommand, ASavedNameIsNotSavedOverByAnother) {
  ASSERT_EQ(Tlmhost({"model", "custom-size", "add", "P", "Keep", "100", "100"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"model", "custom-size", "add", "P", "Ärmel", "50", "70"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"model", "custom-size", "add", "P", "Été", "60", "80"}).exitCode, 0);
  // Besides plain ASCII, the names include Ä and É, so the caseless comparison is tested on
  // accented letters as well.
  std::vector<std::string> const saved = {"custom_size[Keep] 100000 100000 mm", "custom_size[Ärmel] 50000 70000 mm",
                                          "custom_size[Été] 60000 80000 mm"};
  ASSERT_EQ(Sizes(), saved);
  std::string const prefix = "tlmhost model custom-size: the current user has ";
  // Begins with the quote that closes the name opened in each row, giving 'Keep' already. The
  // quoted name is the saved spelling, even when the command typed KEEP.
  std::string const exists = "' already (names are compared without case): model custom-size modify changes it\n";
  std::string const other = "' (names are compared without case): delete it first or choose another name\n";
  struct Case {
    std::vector<std::string> args;  // after "model custom-size"
    std::string err;
  } const cases[] = {
      {{"add", "P", "Keep", "20", "30"}, prefix + "a custom size 'Keep" + exists},
      {{"add", "P", "KEEP", "20", "30"}, prefix + "a custom size 'Keep" + exists},
      {{"add", "P", "keep", "2", "3", "--inches"}, prefix + "a custom size 'Keep" + exists},
      {{"add", "P", "äRMEL", "20", "30"}, prefix + "a custom size 'Ärmel" + exists},
      {{"modify", "P", "Ärmel", "Keep", "20", "30"}, prefix + "another custom size 'Keep" + other},
      {{"modify", "P", "Ärmel", "kEEP", "20", "30"}, prefix + "another custom size 'Keep" + other},
      {{"modify", "P", "Keep", "ÄRMEL", "20", "30"}, prefix + "another custom size 'Ärmel" + other},
      {{"add", "P", "été", "60", "80"}, prefix + "a custom size 'Été" + exists},
      {{"modify", "P", "Keep", "ÉTÉ", "60", "80"}, prefix + "another custom size 'Été" + other},
      // A modify names the size it changes in any case too.
      {{"modify", "P", "keep", "été", "60", "80"}, prefix + "another custom size 'Été" + other},
  };
  for (Case const& c : cases) {
    std::vector<std::string> args{"model", "custom-size"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    TlmhostRun run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // Compares the whole message, unlike the fragment search in the test above. Rows with 20 mm
    // sides show that the name clash is reported before the minimum side; rows such as 60 by 80
    // are refused for the clash alone.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Sizes(), saved);
  }
  // Modifying a size under its own name is no clash, and the message then leaves out the "as"
  // part.
  TlmhostRun same = Tlmhost({"model", "custom-size", "modify", "P", "Keep", "Keep", "120", "110"});
  ASSERT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(same.out, "modified custom size Keep\n");
  // A change of case alone counts as a rename. The message gives the old name as saved, Keep, not
  // as typed, kEEp.
  TlmhostRun recased = Tlmhost({"model", "custom-size", "modify", "P", "kEEp", "KEEP", "120", "110"});
  ASSERT_EQ(recased.exitCode, 0) << recased.err;
  EXPECT_EQ(recased.out, "modified custom size Keep as KEEP\n");
  TlmhostRun accent = Tlmhost({"model", "custom-size", "modify", "P", "ÄRMEL", "ärmel", "55", "75"});
  ASSERT_EQ(accent.exitCode, 0) << accent.err;
  EXPECT_EQ(accent.out, "modified custom size Ärmel as ärmel\n");
  TlmhostRun deleted = Tlmhost({"model", "custom-size", "delete", "P", "éTÉ"});
  ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "deleted custom size Été\n");
  EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[KEEP] 110000 120000 mm", "custom_size[ärmel] 55000 75000 mm"}));
  // The registry's own rows: one key a size, under the name as last saved.
  std::vector<std::string> keys = tlm::testing::UserHiveSubkeys(m_root.Path(), "Talmo Custom Paper Sizes");
  // Sorted so that the check doesn't depend on the order in which the keys are read.
  std::sort(keys.begin(), keys.end());
  // Exactly two keys: recasing left no second key under the old spelling, and the delete removed
  // the key of Été.
  EXPECT_EQ(keys, (std::vector<std::string>{"KEEP", "ärmel"}));
  // The stored width is the shorter side of 55 by 75 mm, 55 x 1000 = 55000, matching the listing.
  EXPECT_EQ(tlm::testing::UserHiveValue(m_root.Path(), "ärmel", "WidthInThousandthsOfAMillimeter"),
            tlm::testing::HiveDword(55000));
}
