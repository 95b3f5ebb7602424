// tlmhost model set when a change does not stand: a user's value that a constraint takes away is
// named with the constraint and its row of the host constraints table, and the change is undone
// whole (exit 3); model states shows what the constraints of both engines disable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

using tlm::testing::Lines;

bool StartsWith(std::string const& text, std::string const& start) { return text.rfind(start, 0) == 0; }

class ModelChangeOutcome : public tlm::testing::SamplePrinterTest {
 protected:
  TlmhostRun Set(std::vector<std::string> const& assignments, std::vector<std::string> const& more = {}) {
    std::vector<std::string> args{"model", "set", kPrinter};
    args.insert(args.end(), assignments.begin(), assignments.end());
    args.insert(args.end(), more.begin(), more.end());
    return Tlmhost(args);
  }
};

}  // namespace

// A value of the user's that a restriction of the same change does not let stand: the command
// names the value, the constraint as the trace names it and the table row it comes from, undoes
// the whole change (what the reverted value set off included: two-sided printing had turned off
// the colour change on the document), lists nothing and saves no state.
TEST_F(ModelChangeOutcome, AUserValueThatDoesNotStandIsNamedWithItsRestrictionAndTheChangeUndone) {
  std::string const prefix = "tlmhost model set: ";
  std::string const undone = prefix + "the change was undone; the settings are as they were";
  struct Case {
    std::vector<std::string> assignments;
    std::string lost;         // the start of the first line of stderr, up to the constraint's number
    std::string restriction;  // what follows the number
  } const cases[] = {
      // The first-generation engine (debug 71) puts one-sided back.
      {{"tlmd-job-type=hold-job", "sides=two-sided-long-edge"},
       "sides=two-sided-long-edge did not stand: first-generation constraint #",
       " (HostConstraints.tsv line 11: restriction tlmd-job-type=hold-job sides=one-sided) set it to one-sided"},
      // Two values a restriction cannot both keep, in either order; colour is the mode the
      // settings held already, so the engine sees no change of it, and still the user asked.
      {{"print-quality-level=toner-saver", "tlmd-ms-color-mode=color"},
       "tlmd-ms-color-mode=color did not stand: Constraint #",
       " (HostConstraints.tsv line 8: restriction print-quality-level=toner-saver "
       "tlmd-ms-color-mode=monochrome-grayscale) set it to monochrome-grayscale"},
      {{"tlmd-ms-color-mode=color", "print-quality-level=toner-saver"},
       "tlmd-ms-color-mode=color did not stand: Constraint #",
       " (HostConstraints.tsv line 8: restriction print-quality-level=toner-saver "
       "tlmd-ms-color-mode=monochrome-grayscale) set it to monochrome-grayscale"},
      {{"tlmd-job-type=proof-print", "sheet-collate=uncollated"},
       "sheet-collate=uncollated did not stand: Constraint #",
       " (HostConstraints.tsv line 9: restriction tlmd-job-type=proof-print sheet-collate=collated) set it to collated"},
  };
  fs::path const state = m_root.Path() / "refused.state";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.assignments.front() + " " + c.assignments.back());
    TlmhostRun run = Set(c.assignments, {"--save-state", state.string()});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(state));
    std::vector<std::string> const err = Lines(run.err);
    ASSERT_EQ(err.size(), 2u) << run.err;
    ASSERT_TRUE(StartsWith(err[0], prefix + c.lost)) << err[0];
    std::string const number = err[0].substr(prefix.size() + c.lost.size(), err[0].find(' ', prefix.size() + c.lost.size()) -
                                                                              prefix.size() - c.lost.size());
    EXPECT_EQ(err[0], prefix + c.lost + number + c.restriction);
    EXPECT_EQ(err[1], undone);

    // The trace names the constraint the same way: its step that took the value away.
    TlmhostRun traced = Set(c.assignments, {"--trace"});
    EXPECT_EQ(traced.exitCode, 3);
    EXPECT_EQ(traced.err, run.err);
    std::string const name = c.lost.substr(c.lost.find(": ") + 2) + number;
    std::string const path = c.lost.substr(0, c.lost.find('='));
    bool named = false;
    for (std::string const& line : Lines(traced.out)) {
      EXPECT_TRUE(StartsWith(line, "trace\t")) << line;  // the undone change lists no setting
      named = named || (line.find("\tset\t" + name + "\t" + path + "\t") != std::string::npos) ||
              (StartsWith(name, "first-generation") && line.find("\tfirst-generation set\t" + path + "\t") != std::string::npos);
    }
    EXPECT_TRUE(named) << traced.out;
  }
  // A value that stands, with what the constraints changed along with it, still goes through.
  TlmhostRun stands = Set({"print-quality-level=toner-saver"}, {"--save-state", state.string()});
  EXPECT_EQ(stands.exitCode, 0) << stands.err;
  EXPECT_EQ(stands.err, "");
  EXPECT_TRUE(fs::exists(state));
}

// With the job held, the first-generation restriction disables the sides setting as a whole:
// model states shows it, and two-sided printing as a value that cannot be chosen as it is.
TEST_F(ModelChangeOutcome, StatesShowWhatTheFirstGenerationConstraintsDisable) {
  std::string const held = (m_root.Path() / "held.state").string();
  ASSERT_EQ(Set({"tlmd-job-type=hold-job"}, {"--save-state", held}).exitCode, 0);
  TlmhostRun run = Tlmhost({"model", "states", kPrinter, "sides", "--from-state", held});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"sides\t-\tdisabled\t-\t-\t\t",
                                                      "sides\tone-sided\t-\t-\t-\t\t",
                                                      "sides\ttwo-sided-long-edge\tdisabled\t-\t-\t\t",
                                                      "sides\ttwo-sided-short-edge\tdisabled\t-\t-\t\t"}));
  // Without the held job nothing is disabled.
  TlmhostRun free = Tlmhost({"model", "states", kPrinter, "sides"});
  ASSERT_EQ(free.exitCode, 0) << free.err;
  EXPECT_EQ(free.out.find("disabled"), std::string::npos) << free.out;
}

// Restrictions that trigger each other, given to a test root's model, on either engine: the
// change ends at the engine's run limit, the trace shows each refused run, stderr names the
// constraints with their rows and the status says that the engine gave up (4); a change the
// rows leave alone still settles (0). The MkII engine settles the four rows of the first
// generation's cycle by priority, so it gets two restrictions that undo each other (the
// user's collation moves the bin, which the sides force back), in the feature order they need.
TEST_F(ModelChangeOutcome, CyclicRestrictionsEndAtTheRunLimitOnBothEnginesAndSaySo) {
  fs::path const settings = ProductFile("HostSettings.tsv");
  fs::path const constraints = ProductFile("HostConstraints.tsv");
  ASSERT_FALSE(settings.empty() || constraints.empty());
  std::string const settingsText = tlm::testing::ReadWholeFile(settings);
  std::string const constraintsText = tlm::testing::ReadWholeFile(constraints);
  std::string const collate = "sheet-collate\tvalues:collated,uncollated\tcollated\n";
  std::string const sides = "sides\tvalues:one-sided,two-sided-long-edge,two-sided-short-edge\tone-sided\n";
  ASSERT_NE(settingsText.find(collate), std::string::npos);
  ASSERT_NE(settingsText.find(sides), std::string::npos);
  // Sides, then the bin, then collation rank in this order.
  std::string ordered = settingsText;
  ordered.erase(ordered.find(collate), collate.size());
  ordered.insert(ordered.find(sides) + sides.size(), "output-bin\tvalues:automatic,top,bottom\tautomatic\n" + collate);
  struct Case {
    char const* engine;
    std::string const& settings;
    std::string rows;
    std::string assignment;
    std::string limit;      // a trace line starts so
    std::string named;      // stderr names it
  } const cases[] = {
      {"first generation", settingsText,
       "restriction\tsides=one-sided\ttlmd-job-type=proof-print\tkeep\t71\n"
       "restriction\ttlmd-job-type=proof-print\tsides=two-sided-long-edge\tkeep\t71\n"
       "restriction\tsides=two-sided-long-edge\ttlmd-job-type=normal-print\tkeep\t71\n"
       "restriction\ttlmd-job-type=normal-print\tsides=one-sided\tkeep\t71\n",
       "sides=one-sided", "trace\t26012\tfirst-generation limit\tfirst-generation constraint #",
       "first-generation constraint #1 (HostConstraints.tsv line 12: restriction sides=one-sided "
       "tlmd-job-type=proof-print)"},
      {"MkII", ordered,
       "restriction\tsides=one-sided\toutput-bin=automatic\tkeep\t-\n"
       "restriction\toutput-bin=automatic\tsheet-collate=collated\tkeep\t-\n",
       "sheet-collate=uncollated", "trace\t26012\tlimit\tConstraint #",
       " (HostConstraints.tsv line 12: restriction sides=one-sided output-bin=automatic)"},
  };
  fs::path const state = m_root.Path() / "limit.state";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.engine);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << c.settings;
    std::ofstream(constraints, std::ios::binary | std::ios::trunc) << constraintsText << c.rows;
    TlmhostRun run = Set({c.assignment}, {"--trace", "--save-state", state.string()});
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_FALSE(fs::exists(state));
    bool limited = false;
    for (std::string const& line : Lines(run.out)) limited = limited || StartsWith(line, c.limit);
    EXPECT_TRUE(limited) << run.out;
    std::string const settle = "tlmhost model set: the constraints did not settle: ";
    std::size_t const at = run.err.find(settle);
    ASSERT_NE(at, std::string::npos) << run.err;
    std::string const line = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_NE(line.find(c.named), std::string::npos) << line;
    EXPECT_NE(line.find(" reached the limit of 50 runs in one change"), std::string::npos) << line;
    EXPECT_TRUE(StartsWith(Lines(run.err).back(), "tlmhost model set: the change was undone")) << run.err;
    // A change the rows leave alone settles.
    TlmhostRun settled = Set({"copies=2"});
    EXPECT_EQ(settled.exitCode, 0) << settled.err;
    EXPECT_EQ(settled.out, "copies\tAVTE_INTEGER\tspecified\t2\t\n");
  }
}
