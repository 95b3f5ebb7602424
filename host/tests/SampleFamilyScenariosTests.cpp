// What a user of a sample printer meets through tlmhost: a tray or a media type that rules out
// another choice, a booklet with a cover, and the trays, bins and finishing units the printer
// lists with their product strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

constexpr char kCavrel[] = "Talmo Model 22";
constexpr char kOlvarin[] = "Talmo Model 33";
constexpr char kMorvane[] = "Talmo Model 09";
constexpr char kSorvik[] = "Talmo Model 32";
constexpr char kSorvikHvf[] = "Talmo Model 31";  // the Sorvik with three trays and a high-volume finisher
constexpr char kPendra[] = "Talmo Model 24";
constexpr char kUndone[] = "tlmhost model set: the change was undone; the settings are as they were\n";
constexpr char kMovedAgain[] =
    "tlmhost model set: the change was undone, but the constraints moved the settings listed again; no state was saved\n";

class SampleFamilyScenarios : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    for (char const* model : {kCavrel, kOlvarin, kMorvane, kSorvik, kSorvikHvf, kPendra})
      ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  /// The line the listing gives the path, or "(absent)".
  static std::string LineOf(std::string const& listing, std::string const& path) {
    for (std::string const& line : Lines(listing))
      if (line.rfind(path + "\t", 0) == 0) return line;
    return "(absent)";
  }
  tlm::testing::TempRoot m_root;
};

}  // namespace

// A change the printer's rows take back is refused whole, naming what did not stand.
TEST_F(SampleFamilyScenarios, ATrayOrAMediaTypeRulesOutAnotherChoice) {
  struct Case {
    char const* printer;
    std::vector<std::string> assignments;
    std::string err;
    // How the undo ends, and what it lists: an undone effective size leaves the media handler's
    // honour-output-size at the value its rules give the restored sizes.
    std::string undone = kUndone;
    std::string out;
  } const cases[] = {
      // The Olvarin's paper trays feed no lightweight paper: that goes through the bypass tray.
      {kOlvarin, {"media-col/input-tray=tray-1", "media-col/media-type=stationery-lightweight"},
       "tlmhost model set: media-col/media-type=stationery-lightweight did not stand: the data model's "
       "MediaHandler set it to stationery\n"},
      // Labels on a Morvane printer go through one side only.
      {kMorvane, {"sides=two-sided-long-edge", "media-col/media-type=labels"},
       "tlmhost model set: sides=two-sided-long-edge did not stand: Constraint (Common#115) set it to one-sided\n"},
      // A Sorvik printer's second tray feeds no transparencies, and it prints cardstock on one side.
      {kSorvik, {"media-col/input-tray=tray-2", "media-col/media-type=transparency"},
       "tlmhost model set: media-col/media-type=transparency did not stand: the data model's MediaHandler set it to "
       "stationery\n"},
      {kSorvik, {"sides=two-sided-long-edge", "media-col/media-type=cardstock"},
       "tlmhost model set: sides=two-sided-long-edge did not stand: Constraint (sorvik#F4) set it to one-sided\n"},
      // Its third tray feeds only while the printer is configured with three trays.
      {kSorvikHvf,
       {"installable-options-actual-col/installable-input-paper-trays-actual=2-trays", "media-col/input-tray=tray-3"},
       "tlmhost model set: media-col/input-tray=tray-3 did not stand: Constraint (sorvik#T1) set it to auto\n"},
      // A Pendra booklet is made of no transparencies.
      {kPendra, {"tlmd-booklet=true", "media-col/media-type=transparency"},
       "tlmhost model set: media-col/media-type=transparency did not stand: the data model's MediaHandler set it to "
       "stationery\n"},
      // A Cavrel printer feeds A6 from neither of its first two trays.
      {kCavrel, {"media-col/tlmd-media-size-option=iso-a6", "media-col/input-tray=tray-1"},
       "tlmhost model set: media-col/input-tray=tray-1 did not stand: Constraint (cavrelModels#N1) set it to auto\n",
       kMovedAgain, "tlmd-honor-output-size\tAVTE_OPTION\tspecified\thonor-last-output-size-false\t\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer);
    std::vector<std::string> args{"model", "set", c.printer};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(std::regex_replace(run.err, std::regex("Constraint #[0-9]+ "), "Constraint "), c.err + c.undone);
    EXPECT_EQ(run.out, c.out);
    // Each choice alone stands.
    for (std::string const& assignment : c.assignments)
      EXPECT_EQ(Tlmhost({"model", "set", c.printer, assignment}).exitCode, 0) << assignment;
  }
}

// A colour preset sets the colour adjustments: on the Pendra PostScript printer the vivid preset
// takes back the sliders a user moved and sets its own output correction.
TEST_F(SampleFamilyScenarios, AColourPresetSetsItsSliders) {
  std::string const moved = (m_root.Path() / "moved.state").string();
  TlmhostRun const sliders =
      Tlmhost({"model", "set", kPendra, "adjust-saturation=20", "adjust-contrast=-10", "--save-state", moved});
  ASSERT_EQ(sliders.exitCode, 0) << sliders.err;
  EXPECT_EQ(LineOf(sliders.out, "adjust-saturation"), "adjust-saturation\tAVTE_INTEGER\tspecified\t20\t");
  TlmhostRun const vivid = Tlmhost({"model", "set", kPendra, "color-adjustment-set=vivid-color", "--from-state", moved});
  ASSERT_EQ(vivid.exitCode, 0) << vivid.err;
  EXPECT_EQ(Lines(vivid.out), (std::vector<std::string>{
                                  "adjust-contrast\tAVTE_INTEGER\tspecified\t0\t",
                                  "adjust-saturation\tAVTE_INTEGER\tspecified\t0\t",
                                  "color-adjustment-set\tAVTE_OPTION\tspecified\tvivid-color\t",
                                  "tlmd-color-output-correction\tAVTE_OPTION\tspecified\tvivid-rgb\tColor Correction",
                              }));
}

TEST_F(SampleFamilyScenarios, ABookletWithAFrontCoverPrintsOnTheShortEdge) {
  for (char const* printer : {kCavrel, kOlvarin, kMorvane, kSorvik, kSorvikHvf, kPendra}) {
    SCOPED_TRACE(printer);
    TlmhostRun const run = Tlmhost({"model", "set", printer, "tlmd-booklet=true", "tlmd-cover-options=cover-front-only"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LineOf(run.out, "sides"), "sides\tAVTE_OPTION\tspecified\ttwo-sided-short-edge\t2-Sided Printing");
    EXPECT_EQ(LineOf(run.out, "cover-front"), "cover-front\tAVTE_LISTOFATTRIBUTES\tspecified\t\t");
    EXPECT_EQ(LineOf(run.out, "tlmd-booklet"), "tlmd-booklet\tAVTE_BOOLEAN\tspecified\ttrue\t");
  }
}

// model settings lists each printer's trays, bins and installed units with its factory
// configuration, and the trays have their product strings.
TEST_F(SampleFamilyScenarios, EachPrinterListsItsTraysBinsAndFinishing) {
  struct Case {
    char const* printer;
    std::string trays;  // the values offered
    std::string bins;
    std::string delivery;  // the output delivery unit as the factory fits it
  } const cases[] = {
      {kCavrel, "auto,tray-1,tray-2,tray-3,tray-4,bypass-tray", "automatic,center-top,finisher-tray,booklet-maker-bin",
       "office-finisher"},
      {kOlvarin, "auto,tray-1,tray-2,tray-3,tray-4,bypass-tray", "automatic,center-top,center-bottom,finisher-tray",
       "office-finisher"},
      {kMorvane, "auto,tray-1,tray-2,bypass-tray", "automatic,center-top,finisher-tray", "professional-mff"},
      {kSorvik, "auto,tray-1,tray-2,tray-3,tray-4,bypass-tray", "automatic,center-top,stacker,booklet-maker-bin",
       "office-finisher"},
      {kSorvikHvf, "auto,tray-1,tray-2,tray-3,bypass-tray", "automatic,center-top,stacker", "hvf"},
      {kPendra, "auto,tray-1,tray-2,tray-3,bypass-tray", "automatic,top,side", "not-installed"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer);
    TlmhostRun const capabilities = Tlmhost({"model", "settings", c.printer, "--capabilities"});
    ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
    EXPECT_NE(LineOf(capabilities.out, "media-col/input-tray-supported").find("\t" + c.trays + "\t"), std::string::npos)
        << capabilities.out;
    EXPECT_NE(LineOf(capabilities.out, "output-bin-supported").find("\t" + c.bins + "\t"), std::string::npos);
    TlmhostRun const settings = Tlmhost({"model", "settings", c.printer});
    ASSERT_EQ(settings.exitCode, 0) << settings.err;
    EXPECT_EQ(LineOf(settings.out, "media-col/input-tray"), "media-col/input-tray\tAVTE_OPTION\tspecified\tauto\tPaper Source");
    std::string const delivery = "installable-options-actual-col/installable-output-delivery-unit-actual";
    EXPECT_EQ(LineOf(settings.out, delivery).rfind(delivery + "\tAVTE_OPTION\tspecified\t" + c.delivery + "\t", 0), 0u)
        << LineOf(settings.out, delivery);
  }
  // The trays' product strings, as the driver's tray list shows them.
  TlmhostRun const strings = Tlmhost({"dict", "strings", kOlvarin});
  ASSERT_EQ(strings.exitCode, 0) << strings.err;
  EXPECT_NE(strings.out.find("\tTray 1\n"), std::string::npos);
}
