// Every restriction that a sample model's host constraints table lists acts through tlmhost
// model set: its trigger is a value the model offers, and setting it brings the target about.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostDataSource.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::host::HostConstraintRow;
using tlm::host::HostSettingRow;
using tlm::testing::TlmhostRun;

using tlm::testing::Lines;

std::vector<std::string> Cells(std::string const& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

bool Holds(HostConstraintRow::Side const& side, std::string const& value) {
  bool listed = false;
  for (std::string const& each : side.values) listed = listed || each == value;
  return listed == side.equal;
}

/// The values a host settings table offers for the feature; none where it lists none.
std::vector<std::string> Offered(std::vector<HostSettingRow> const& settings, std::string const& feature) {
  for (HostSettingRow const& row : settings)
    if (row.feature == feature) return row.values;
  return {};
}

/// The value the listing of model set gives the feature, or empty where it left it as it was.
std::string ListedValue(std::string const& out, std::string const& feature) {
  for (std::string const& line : Lines(out)) {
    std::vector<std::string> const cells = Cells(line);
    if (cells.size() >= 4 && cells[0] == feature) return cells[3];
  }
  return {};
}

class SampleRestrictions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  /// The installed table of the product, or an empty path.
  fs::path ProductTable(std::string const& product, char const* name) {
    for (auto const& entry : fs::recursive_directory_iterator(m_root.Path()))
      if (entry.path().filename() == name && entry.path().parent_path().filename() == product) return entry.path();
    return {};
  }
  tlm::testing::TempRoot m_root;
};

}  // namespace

// For each model of the package and each restriction of its product's table, each trigger value:
// from a state where the target does not hold, model set sets the trigger, which the model must
// offer, and lists the target's value brought about. A table row whose trigger the model does not
// offer is a restriction that never acts.
TEST_F(SampleRestrictions, EveryListedRestrictionOfEverySampleModelActs) {
  std::ifstream models(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  std::string line;
  ASSERT_TRUE(std::getline(models, line));  // the header
  std::size_t walked = 0;
  std::size_t products = 0;
  std::vector<std::string> seenProducts;
  while (std::getline(models, line)) {
    std::vector<std::string> const cells = Cells(line);
    ASSERT_GE(cells.size(), 2u) << line;
    std::string const& model = cells[0];
    std::string const& product = cells[1];
    // The product data is unpacked when a printer of the model first builds its model.
    ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0) << model;
    ASSERT_EQ(Tlmhost({"model", "settings", model}).exitCode, 0) << model;
    fs::path const settingsTable = ProductTable(product, "HostSettings.tsv");
    ASSERT_FALSE(settingsTable.empty()) << product;
    fs::path const constraintsTable = ProductTable(product, "HostConstraints.tsv");
    if (constraintsTable.empty()) continue;  // a model without restrictions
    std::ifstream constraintsIn(constraintsTable), settingsIn(settingsTable);
    std::vector<HostConstraintRow> const rows = tlm::host::ReadHostConstraints(constraintsIn, constraintsTable.string());
    std::vector<HostSettingRow> const settings = tlm::host::ReadHostSettings(settingsIn, settingsTable.string());
    if (std::find(seenProducts.begin(), seenProducts.end(), product) == seenProducts.end()) {
      seenProducts.push_back(product);
      ++products;
    }
    for (HostConstraintRow const& row : rows) {
      if (row.type != HostConstraintRow::Type::Restriction) continue;
      std::string target;  // an offered value of the target that the restriction rules out
      for (std::string const& value : Offered(settings, row.target.feature))
        if (target.empty() && !Holds(row.target, value)) target = value;
      ASSERT_FALSE(target.empty()) << model << ": line " << row.line << " rules out nothing the model offers";
      std::vector<std::string> triggers;
      for (std::string const& value : Offered(settings, row.trigger.feature))
        if (Holds(row.trigger, value)) triggers.push_back(value);
      ASSERT_FALSE(triggers.empty()) << model << ": line " << row.line << " has no trigger the table lists";
      for (std::string const& trigger : triggers) {
        SCOPED_TRACE(model + ", line " + std::to_string(row.line) + ": " + row.trigger.feature + "=" + trigger);
        fs::path const state = m_root.Path() / "before.state";
        fs::remove(state);
        TlmhostRun before =
            Tlmhost({"model", "set", model, row.target.feature + "=" + target, "--save-state", state.string()});
        ASSERT_EQ(before.exitCode, 0) << before.err;
        TlmhostRun run = Tlmhost({"model", "set", model, row.trigger.feature + "=" + trigger, "--from-state", state.string()});
        ASSERT_EQ(run.exitCode, 0) << "the restriction never acts: " << run.err;
        EXPECT_EQ(ListedValue(run.out, row.trigger.feature), trigger) << run.out;
        std::string const brought = ListedValue(run.out, row.target.feature);
        EXPECT_FALSE(brought.empty()) << run.out;
        EXPECT_TRUE(Holds(row.target, brought)) << brought;
        ++walked;
      }
    }
  }
  // The package's two products with restrictions, each walked.
  EXPECT_GE(products, 2u);
  EXPECT_GE(walked, 2 * products);
}
