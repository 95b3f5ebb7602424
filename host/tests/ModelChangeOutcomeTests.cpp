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

std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(std::string const& text, std::string const& start) { return text.rfind(start, 0) == 0; }

class ModelChangeOutcome : public tlm::testing::SamplePrinterTest {
 protected:
  fs::path ProductFile(char const* name) {
    for (auto const& entry : fs::recursive_directory_iterator(m_root.Path()))
      if (entry.path().filename() == name) return entry.path();
    return {};
  }
  /// Offers held and proof jobs where the sample model does not: the data model offers them only
  /// where the printer supports holding a job indefinitely and proof printing.
  void OfferHeldAndProofJobs() {
    fs::path const table = ProductFile("HostSettings.tsv");
    ASSERT_FALSE(table.empty());
    std::string const text = tlm::testing::ReadWholeFile(table);
    if (text.find("\nproof-print\t") == std::string::npos)
      std::ofstream(table, std::ios::app) << "job-hold-until\tvalues:indefinite\t\nproof-print\tany\t\n";
  }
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
  OfferHeldAndProofJobs();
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
  OfferHeldAndProofJobs();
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
