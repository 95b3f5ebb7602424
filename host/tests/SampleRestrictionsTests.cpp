// Every sample model gets its constraints from the device interface's constraint sets, none from
// a table of the host: model constraints lists only rows of the device sets, a table planted
// beside the host settings is not read, and on the models whose product data offer a booklet,
// model set runs the common rows (a booklet forces two-sided printing on the short edge).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

using tlm::testing::Lines;

std::vector<std::string> Cells(std::string const& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

/// The value the listing of model set gives the feature, or empty where it left it as it was.
std::string ListedValue(std::string const& out, std::string const& feature) {
  for (std::string const& line : Lines(out)) {
    std::vector<std::string> const cells = Cells(line);
    if (cells.size() >= 4 && cells[0] == feature) return cells[3];
  }
  return {};
}

/// The sets a model's device interface adds on the sample models.
bool IsDeviceSet(std::string const& origin) {
  std::string const set = origin.substr(0, origin.find('#'));
  for (char const* known : {"CollationSync", "CommonZVTK", "Common", "XpsDriver", "Colour", "Morvane", "MorvaneHalftone",
                             "MorvaneOutput", "EnvelopeSizeType", "cavrel", "cavrelModels", "olvarin", "olvarin2", "sorvik", "sorvikB",
                             "pendra"})
    if (set == known) return origin.size() > set.size() + 1;
  return false;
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

TEST_F(SampleRestrictions, EverySampleModelRunsTheDeviceRowsAndNoHostRows) {
  std::ifstream models(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  std::string line;
  ASSERT_TRUE(std::getline(models, line));  // the header
  std::size_t booklets = 0;
  while (std::getline(models, line)) {
    std::vector<std::string> const cells = Cells(line);
    ASSERT_GE(cells.size(), 2u) << line;
    std::string const& model = cells[0];
    std::string const& product = cells[1];
    SCOPED_TRACE(model);
    // The product data is unpacked when a printer of the model first builds its model.
    ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"model", "settings", model}).exitCode, 0);
    fs::path const settingsTable = ProductTable(product, "HostSettings.tsv");
    ASSERT_FALSE(settingsTable.empty()) << product;
    // A constraints table where the host once kept one is not read, whatever it holds.
    std::ofstream(settingsTable.parent_path() / "HostConstraints.tsv", std::ios::binary | std::ios::trunc)
        << "type\ttrigger\ttarget\tcapabilities\nrestriction\tsides=one-sided\tsheet-collate=collated\tkeep\n";

    TlmhostRun listing = Tlmhost({"model", "constraints", model});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::vector<std::string> const rows = Lines(listing.out);
    ASSERT_FALSE(rows.empty());
    bool booklet = false;
    for (std::string const& row : rows) {
      std::string const origin = row.substr(0, row.find('\t'));
      EXPECT_TRUE(IsDeviceSet(origin)) << row;
      booklet = booklet || origin == "Common#84";
    }
    EXPECT_TRUE(booklet) << listing.out;

    // The models whose product data offer a booklet run the common booklet row.
    TlmhostRun const capabilities = Tlmhost({"model", "settings", model, "--capabilities"});
    ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
    if (capabilities.out.find(",tlmd-booklet,") == std::string::npos) continue;
    ++booklets;
    TlmhostRun run = Tlmhost({"model", "set", model, "tlmd-booklet=true"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ListedValue(run.out, "tlmd-booklet"), "true") << run.out;
    EXPECT_EQ(ListedValue(run.out, "sides"), "two-sided-short-edge") << run.out;
    // The planted table's row would have held collation; the sides it names change freely.
    TlmhostRun free = Tlmhost({"model", "set", model, "sides=one-sided", "sheet-collate=uncollated"});
    ASSERT_EQ(free.exitCode, 0) << free.err;
    EXPECT_EQ(ListedValue(free.out, "sheet-collate"), "uncollated") << free.out;
  }
  // Every sample model makes booklets: its product data say so.
  EXPECT_EQ(booklets, 10u);
}
