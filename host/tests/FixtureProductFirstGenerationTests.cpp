// A printer of a product that chooses the first-generation constraint engine in its data, packed
// and installed by the test in its own root: the Pendra product whose Model 24 document offers
// "tlmd-use-1st-gen-constraint-engine". Its MkII engine then reports itself not in use, so the
// rows kept for that engine are not handed over, and the states a user interface reads come from
// the first-generation engine, which holds no constraint of the rows; the rows still act.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FixtureProduct.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

constexpr char kModel[] = "Talmo Model 24";
constexpr char kChosen[] = "First Generation Desk";  // of the fixture product
constexpr char kStock[] = "Stock Desk";              // of the product as it ships, in a root of its own

class FixtureProductFirstGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    fs::path const source = tlm::testing::CopySampleProduct(m_root.Path(), "QKBN");
    fs::path const document = source / "QKBN/V5.0/QKBN/Model24.vcdl";
    std::string text = tlm::testing::ReadWholeFile(document);
    std::string const features = "    <tlmd-job syntax=\"1setOf\" type=\"features\">\n";
    std::size_t const at = text.find(features);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + features.size(), "      <value syntax=\"keyword\">tlmd-use-1st-gen-constraint-engine</value>\n");
    std::ofstream(document, std::ios::binary | std::ios::trunc) << text;

    fs::path const package = tlm::testing::PackProduct(m_root.Path(), source);
    ASSERT_FALSE(package.empty()) << "tlmpack packs the fixture product";
    TlmhostRun const installed = Tlmhost(m_root, {"install", "--from", package.string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ASSERT_EQ(Tlmhost(m_root, {"printer", "add", kChosen, "--model", kModel}).exitCode, 0);

    ASSERT_EQ(Tlmhost(m_stockRoot, {"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost(m_stockRoot, {"printer", "add", kStock, "--model", kModel}).exitCode, 0);
  }
  /// A tlmhost run in `root`: each root was made the current one when it was made, so the run
  /// names its own.
  static TlmhostRun Tlmhost(tlm::testing::TempRoot const& root, std::vector<std::string> args) {
    setenv("TLM_ROOT", root.Path().c_str(), 1);
    return tlm::testing::RunTlmhost(root.Path(), std::move(args));
  }
  /// The labels of the rows `model constraints` lists, the first column of each line.
  static std::vector<std::string> RowLabels(std::string const& listing) {
    std::vector<std::string> labels;
    for (std::string const& line : Lines(listing)) labels.push_back(line.substr(0, line.find('\t')));
    return labels;
  }
  static bool Holds(std::vector<std::string> const& labels, std::string const& label) {
    for (std::string const& each : labels)
      if (each == label) return true;
    return false;
  }
  tlm::testing::TempRoot m_root;
  tlm::testing::TempRoot m_stockRoot;
};

}  // namespace

// The rows for the MkII engine alone (print quality for PCL: line thickening and halftone text)
// are handed over on the product as it ships, and not on the one that chose the first generation;
// every other row is handed over on both.
TEST_F(FixtureProductFirstGeneration, TheRowsForTheMkIIEngineAloneAreLeftOut) {
  TlmhostRun const chosen = Tlmhost(m_root, {"model", "constraints", kChosen});
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  TlmhostRun const stock = Tlmhost(m_stockRoot, {"model", "constraints", kStock});
  ASSERT_EQ(stock.exitCode, 0) << stock.err;
  std::vector<std::string> const chosenRows = RowLabels(chosen.out), stockRows = RowLabels(stock.out);
  for (char const* row : {"pendra#30", "pendra#31"}) {
    EXPECT_TRUE(Holds(stockRows, row)) << row;
    EXPECT_FALSE(Holds(chosenRows, row)) << row;
  }
  std::vector<std::string> rest;
  for (std::string const& row : stockRows)
    if (row != "pendra#30" && row != "pendra#31") rest.push_back(row);
  EXPECT_EQ(chosenRows, rest);
}

// A booklet rules out one-sided printing on both products; the states the printer shows come from
// the first-generation engine on the product that chose it, which disables nothing, while the
// product as it ships shows the values the booklet rules out as disabled, with the row's text.
TEST_F(FixtureProductFirstGeneration, TheStatesShownAreTheFirstGenerationEnginesWhileTheRowsStillAct) {
  struct Printer {
    tlm::testing::TempRoot const& root;
    char const* name;
    bool disables;
  } const printers[] = {{m_root, kChosen, false}, {m_stockRoot, kStock, true}};
  for (Printer const& printer : printers) {
    SCOPED_TRACE(printer.name);
    TlmhostRun const refused = Tlmhost(printer.root, {"model", "set", printer.name, "tlmd-booklet=true", "sides=one-sided"});
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    EXPECT_NE(refused.err.find("sides=one-sided did not stand: Constraint #"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("(Common#84) set it to two-sided-short-edge"), std::string::npos) << refused.err;

    std::string const booklet = (printer.root.Path() / "booklet.state").string();
    TlmhostRun const set = Tlmhost(printer.root, {"model", "set", printer.name, "tlmd-booklet=true", "--save-state", booklet});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    TlmhostRun const states = Tlmhost(printer.root, {"model", "states", printer.name, "sides", "--from-state", booklet});
    ASSERT_EQ(states.exitCode, 0) << states.err;
    std::vector<std::string> const lines = Lines(states.out);
    ASSERT_EQ(lines.size(), 4u) << states.out;
    std::size_t disabled = 0;
    for (std::string const& line : lines) disabled += line.find("\tdisabled\t") != std::string::npos;
    EXPECT_EQ(disabled, printer.disables ? 3u : 0u) << states.out;
  }
}
