// tlmhost model set when a change does not stand: a user's value that a constraint takes away is
// named with the constraint and the row of the device's constraint set it comes from, and the
// change is undone whole (exit 3).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"
#include "KeptDevmode.h"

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
// names the value, the constraint as the trace names it and the row it comes from, undoes the
// whole change (what the reverted value set off included: two-sided printing had turned off the
// colour change on the document), lists nothing and saves no state.
TEST_F(ModelChangeOutcome, AUserValueThatDoesNotStandIsNamedWithItsRestrictionAndTheChangeUndone) {
  std::string const prefix = "tlmhost model set: ";
  std::string const undone = prefix + "the change was undone; the settings are as they were";
  struct Case {
    std::vector<std::string> assignments;
    std::string lost;         // the start of the first line of stderr, up to the constraint's number
    std::string restriction;  // what follows the number
  } const cases[] = {
      // Two values a restriction cannot both keep, in either order; one-sided is what the
      // settings held already, so the engine sees no change of it, and still the user asked.
      {{"tlmd-booklet=true", "sides=one-sided"}, "sides=one-sided did not stand: Constraint #",
       " (Common#84) set it to two-sided-short-edge"},
      {{"sides=one-sided", "tlmd-booklet=true"}, "sides=one-sided did not stand: Constraint #",
       " (Common#84) set it to two-sided-short-edge"},
      {{"tlmd-booklet=true", "sides=two-sided-long-edge"}, "sides=two-sided-long-edge did not stand: Constraint #",
       " (Common#84) set it to two-sided-short-edge"},
  };
  // The constraints of the product tables alone, numbered as the command's own model numbers them:
  // a merge of the DEVMODE the installation stored would build the driver's data model in the
  // same process first (until the merge cache holds it), and that model numbers its constraints
  // before the command's.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kPrinter));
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

    // The trace names the constraint the same way, with its row: its step that took the value away.
    TlmhostRun traced = Set(c.assignments, {"--trace"});
    EXPECT_EQ(traced.exitCode, 3);
    EXPECT_EQ(traced.err, run.err);
    std::string const name =
        c.lost.substr(c.lost.find(": ") + 2) + number + c.restriction.substr(0, c.restriction.find(')') + 1);
    std::string const path = c.lost.substr(0, c.lost.find('='));
    bool named = false;
    for (std::string const& line : Lines(traced.out)) {
      EXPECT_TRUE(StartsWith(line, "trace\t")) << line;  // the undone change lists no setting
      named = named || line.find("\tset\t" + name + "\t" + path + "\t") != std::string::npos;
    }
    EXPECT_TRUE(named) << traced.out;
  }
  // A value that stands, with what the constraints changed along with it, still goes through.
  TlmhostRun stands = Set({"tlmd-booklet=true"}, {"--save-state", state.string()});
  EXPECT_EQ(stands.exitCode, 0) << stands.err;
  EXPECT_EQ(stands.err, "");
  EXPECT_TRUE(fs::exists(state));
}

// The device's connection is a status feature, which the data model records in no transaction:
// a refused change that sets it takes it back all the same, lists nothing and says the settings
// are as they were.
TEST_F(ModelChangeOutcome, ARefusedChangeTakesBackTheStatusFeatureItSetToo) {
  std::string const feature = "tlmd-device-connection";
  std::string held, other;
  std::string const listings =
      Tlmhost({"model", "settings", kPrinter}).out + Tlmhost({"model", "settings", kPrinter, "--capabilities"}).out;
  for (std::string const& line : Lines(listings)) {
    std::vector<std::string> cells;
    for (std::size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, (tab = line.find('\t', start)) - start));
    if (cells.size() > 3 && cells[0] == feature) held = cells[3];
    if (cells.size() > 3 && cells[0] == feature + "-supported") {
      for (std::size_t start = 0, comma = 0; comma != std::string::npos && other.empty(); start = comma + 1) {
        std::string const value = cells[3].substr(start, (comma = cells[3].find(',', start)) - start);
        if (value != held) other = value;
      }
    }
  }
  ASSERT_FALSE(held.empty());
  ASSERT_FALSE(other.empty());
  fs::path const state = m_root.Path() / "refused.state";
  for (std::vector<std::string> const& change :
       {std::vector<std::string>{feature + "=" + other, "tlmd-booklet=true", "sides=two-sided-long-edge"},
        {"tlmd-booklet=true", "sides=two-sided-long-edge", feature + "=" + other}}) {
    SCOPED_TRACE(change.front());
    TlmhostRun const run = Set(change, {"--save-state", state.string()});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(state));
    std::vector<std::string> const err = Lines(run.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "tlmhost model set: the change was undone; the settings are as they were") << run.err;
  }
  // Standing, the value is the change's.
  TlmhostRun const stands = Set({feature + "=" + other});
  EXPECT_EQ(stands.exitCode, 0) << stands.err;
  EXPECT_NE(stands.out.find(feature + "\tAVTE_OPTION\tspecified\t" + other + "\t"), std::string::npos) << stands.out;
}

// Every constraint a refusal can name says which row it comes from: the colour change on the
// document that two-sided printing turns off is a rule every device gets.
TEST_F(ModelChangeOutcome, ARefusalNamesTheRowOfEveryDevice) {
  TlmhostRun const run = Set({"sides=two-sided-long-edge", "tlmd-unidrv-changecolormodeondoc=true"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  std::vector<std::string> const err = Lines(run.err);
  ASSERT_FALSE(err.empty());
  std::string const start = "tlmhost model set: tlmd-unidrv-changecolormodeondoc=true did not stand: Constraint #";
  ASSERT_TRUE(StartsWith(err[0], start)) << run.err;
  std::string const rest = err[0].substr(start.size());
  EXPECT_EQ(rest.substr(rest.find(' ')), " (DeviceCommon#26) set it to false") << run.err;
}

// A value the printer offers either stands or is named with what took it away: a constraint, or
// the part of the data model that changed it (the media handler, for the job's size); never the
// data model alone. The values are the printer's own, as its capabilities list them.
TEST_F(ModelChangeOutcome, AnOfferedValueThatDoesNotStandIsNamedWithWhatTookIt) {
  std::string const path = "media-col/tlmd-media-size-option";
  std::vector<std::string> offered;
  for (std::string const& line : Lines(Tlmhost({"model", "settings", kPrinter, "--capabilities"}).out)) {
    if (!StartsWith(line, path + "-supported\t")) continue;
    std::vector<std::string> cells;
    for (std::size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, (tab = line.find('\t', start)) - start));
    ASSERT_GT(cells.size(), 3u) << line;
    for (std::size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1)
      offered.push_back(cells[3].substr(start, (comma = cells[3].find(',', start)) - start));
  }
  ASSERT_FALSE(offered.empty());
  for (std::string const& value : offered) {
    SCOPED_TRACE(value);
    // Not a size but the mark of a job whose pages differ; MixedSizesStandsWhereItIsOffered.
    if (value == "Mixed_Sizes") continue;
    TlmhostRun const run = Set({path + "=" + value});
    if (run.exitCode != 3) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      continue;
    }
    std::vector<std::string> const err = Lines(run.err);
    ASSERT_FALSE(err.empty());
    std::string const lost = "tlmhost model set: " + path + "=" + value + " did not stand: ";
    ASSERT_TRUE(StartsWith(err[0], lost)) << run.err;
    std::string const by = err[0].substr(lost.size());
    EXPECT_FALSE(StartsWith(by, "the data model left") || StartsWith(by, "the data model set")) << by;
  }
}

// A row whose trigger the driver derives holds across changes, whichever of its two sides came
// first: exception pages mark the job as having exceptions, which excludes a booklet. With the
// exceptions first, a later booklet is refused and the state read stays as it was; with the
// booklet first, the later exceptions end it. The derived flag is never moved away from the
// exception pages it describes.
TEST_F(ModelChangeOutcome, ARowOnADerivedFlagHoldsWhicheverSideWasSetFirst) {
  std::string const booklet = "tlmd-booklet\tAVTE_BOOLEAN\tspecified\t";
  std::string const flag = "tlmd-one-or-more-exceptions\tAVTE_BOOLEAN\tspecified\t";
  auto state = [this](std::string const& name) { return (m_root.Path() / ("state " + name)).string(); };
  auto settings = [this](std::string const& file) {
    std::vector<std::string> found;
    for (std::string const& line : Lines(Tlmhost({"model", "settings", kPrinter, "--from-state", file}).out))
      if (StartsWith(line, "tlmd-booklet\t") || StartsWith(line, "tlmd-one-or-more-exceptions\t")) found.push_back(line);
    return found;
  };

  std::string const exceptions = state("exceptions");
  ASSERT_EQ(Tlmhost({"model", "special-pages", "exception", "add", kPrinter, "2-3", "--save-state", exceptions}).exitCode, 0);
  ASSERT_EQ(settings(exceptions), (std::vector<std::string>{booklet + "false\t", flag + "true\t"}));
  std::string const before = tlm::testing::ReadWholeFile(exceptions);
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "to a new state");
    std::string const next = inPlace ? exceptions : state("booklet after exceptions");
    TlmhostRun const run = Set({"tlmd-booklet=true"}, {"--from-state", exceptions, "--save-state", next});
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    std::vector<std::string> const err = Lines(run.err);
    ASSERT_FALSE(err.empty());
    EXPECT_TRUE(StartsWith(err[0], "tlmhost model set: tlmd-booklet=true did not stand: ")) << run.err;
    EXPECT_NE(err[0].find("(Common#133) set it to false"), std::string::npos) << run.err;
    EXPECT_EQ(tlm::testing::ReadWholeFile(exceptions), before);
    if (!inPlace) {
      EXPECT_FALSE(fs::exists(next));
    }
  }

  std::string const withBooklet = state("booklet");
  std::string const both = state("exceptions after booklet");
  ASSERT_EQ(Set({"tlmd-booklet=true"}, {"--save-state", withBooklet}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"model", "special-pages", "exception", "add", kPrinter, "2-3", "--from-state", withBooklet,
                     "--save-state", both})
                .exitCode,
            0);
  EXPECT_EQ(settings(both), (std::vector<std::string>{booklet + "false\t", flag + "true\t"}));
}

// Mixed_Sizes, the mark of a job whose pages differ in size, is among the sizes of every media
// collection. The effective and the application size take it and keep it; as the output size it
// would not stand on a printer without a client default media size (the media handler makes the
// output size follow the application's), so it is refused there as not offered, naming where it
// goes, and nothing changes.
TEST_F(ModelChangeOutcome, MixedSizesStandsWhereItIsOffered) {
  std::string const option = "media-col/tlmd-media-size-option";
  for (std::string const collection : {"tlmd-effective-col/", "tlmd-application-col/"}) {
    SCOPED_TRACE(collection);
    TlmhostRun const run = Set({collection + option + "=Mixed_Sizes"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> const out = Lines(run.out);
    EXPECT_NE(std::find(out.begin(), out.end(), collection + option + "\tAVTE_OPTION\tspecified\tMixed_Sizes\t"),
              out.end())
        << run.out;
  }
  std::string const state = (m_root.Path() / "state").string();
  TlmhostRun const refused = Set({option + "=Mixed_Sizes"}, {"--save-state", state});
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(Lines(refused.err),
            (std::vector<std::string>{"tlmhost model set: " + option +
                                      " does not offer 'Mixed_Sizes': as the output size it needs a client default "
                                      "media size, which the printer does not take; tlmd-effective-col/" +
                                      option + " or tlmd-application-col/" + option + " takes it"}));
  EXPECT_FALSE(fs::exists(state));
}
