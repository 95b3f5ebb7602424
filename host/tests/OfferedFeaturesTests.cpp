// The model commands store only what the printer offers: a job feature its capabilities do not
// list, whatever its syntax, and an option value of a job feature whose values the printer states
// in a list it does not give, are refused by model set, devmode settings and app settings alike,
// and nothing is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SamplePrinterTest.h"
#include "TlmhostRun.h"

namespace {

using tlm::testing::TlmhostRun;

constexpr char kColour[] = "Talmo Model 33";  // an Olvarin colour printer without a square-fold trimmer
constexpr char kMono[] = "Talmo Model 07";    // a Morvane monochrome printer

class OfferedFeatures : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped()) return;
    for (char const* model : {kColour, kMono}) ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
  }
  /// The value the listing gives the path, or "(absent)".
  static std::string ValueOf(std::string const& listing, std::string const& path) {
    for (std::string const& line : tlm::testing::Lines(listing)) {
      if (line.rfind(path + "\t", 0) != 0) continue;
      std::vector<std::string> cells;
      std::size_t start = 0;
      for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
      cells.push_back(line.substr(start));
      return cells.size() > 3 ? cells[3] : "";
    }
    return "(absent)";
  }
};

}  // namespace

TEST_F(OfferedFeatures, AFeatureOrValueThePrinterDoesNotOfferIsRefusedByEveryCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole of stderr; exit code 1 and nothing on stdout
  } const cases[] = {
      // A truth value of a feature the printer does not have was once only spell-checked.
      {{"model", "set", kColour, "tlmd-ui-square-fold=true"}, "tlmhost model set: the printer does not offer tlmd-ui-square-fold\n"},
      {{"devmode", "settings", kColour, "tlmd-ui-square-fold=true"},
       "tlmhost devmode settings: the printer does not offer tlmd-ui-square-fold\n"},
      {{"app", "settings", "set", kColour, "tlmd-ui-square-fold:bool=true", "--apply"},
       "tlmhost app settings: cannot set tlmd-ui-square-fold: 0x80580009 (the printer does not support the feature)\n"},
      // The colour sliders of a monochrome printer, a number and an option.
      {{"model", "set", kMono, "adjust-lightness=10"}, "tlmhost model set: the printer does not offer adjust-lightness\n"},
      {{"devmode", "settings", kMono, "tlmd-color-output-correction=srgb"},
       "tlmhost devmode settings: the printer does not offer tlmd-color-output-correction\n"},
      // One refused feature refuses the whole change.
      {{"model", "set", kColour, "copies=2", "tlmd-ui-square-fold=false"},
       "tlmhost model set: the printer does not offer tlmd-ui-square-fold\n"},
      // An option whose values the printer states in a list, with no list given: nothing is offered.
      {{"model", "set", kColour, "tlmd-last-ui-app-media-size-option=iso-a4"},
       "tlmhost model set: tlmd-last-ui-app-media-size-option does not offer 'iso-a4': the printer offers no value "
       "of it\n"},
  };
  for (Case const& c : cases) {
    TlmhostRun const run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args[0] << " " << c.args.back() << "\n" << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  // Nothing was kept.
  std::string const settings = Tlmhost({"devmode", "settings", kColour}).out;
  EXPECT_EQ(ValueOf(settings, "tlmd-ui-square-fold"), "(absent)");
  EXPECT_EQ(ValueOf(settings, "copies"), "1");
  // The printer that has the feature takes it.
  TlmhostRun const offered = Tlmhost({"model", "set", kColour, "tlmd-booklet=true"});
  EXPECT_EQ(offered.exitCode, 0) << offered.err;
  EXPECT_EQ(ValueOf(offered.out, "tlmd-booklet"), "true");
}
