// tlmhost dict pagesizes: the predefined sizes as the page-size table file writes them, the
// user's custom sizes with --custom, and the wrong uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "TlmhostRun.h"
#include "User.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

std::vector<std::string> Lines(std::string const& text, bool skipComments) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!(skipComments && (line.empty() || line[0] == '#'))) lines.push_back(line);
  return lines;
}

std::vector<std::string> Cells(std::string const& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    cells.push_back(line.substr(start, tab - start));
  cells.push_back(line.substr(start));
  return cells;
}

class DictPageSizesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", "P", "--model", "Talmo Model 25"}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  tlm::testing::TempRoot m_root;
};

}  // namespace

TEST_F(DictPageSizesCommand, WritesThePredefinedSizesAsTheirTableFile) {
  std::ifstream file(fs::path(TLM_SOURCE_DIR) / "datamodel/datamodeldll/handlers/tables/pageSizes.tsv");
  std::stringstream table;
  table << file.rdbuf();
  std::vector<std::string> rows = Lines(table.str(), true);
  ASSERT_EQ(rows.size(), 88u);  // the header and 87 sizes

  TlmhostRun run = Tlmhost({"dict", "pagesizes", "P"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines = Lines(run.out, false);
  ASSERT_EQ(lines.size(), rows.size());
  EXPECT_EQ(lines[0], rows[0] + "\tdisplayString");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> cells = Cells(lines[i]);
    ASSERT_EQ(cells.size(), 11u) << lines[i];
    EXPECT_FALSE(cells.back().empty()) << lines[i];
    cells.pop_back();
    std::string written;
    for (std::string const& cell : cells) written += (written.empty() ? "" : "\t") + cell;
    EXPECT_EQ(written, rows[i]);
  }
  // A loader is given, so the default display string is the localized one.
  EXPECT_NE(run.out.find("\tNorthAmericaExecutive\tyes\t"), std::string::npos);
}

TEST_F(DictPageSizesCommand, CustomAddsTheUsersSizesWithTheirFormIds) {
  User user;
  CXString key(u"Talmo Custom Paper Sizes\\Photo");
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(key, CXString(u"WidthInThousandthsOfAMillimeter"), false, 150000, false));
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(key, CXString(u"LengthInThousandthsOfAMillimeter"), false, 100000, false));
  ASSERT_TRUE(user.StoreUserDataBooleanInRegistry(key, CXString(u"IsMetricUnits"), false, true, false));
  TlmhostRun plain = Tlmhost({"dict", "pagesizes", "P"});
  EXPECT_EQ(Lines(plain.out, false).size(), 88u);
  EXPECT_EQ(plain.out.find("custom_size["), std::string::npos);
  for (int round = 0; round < 2; ++round) {  // the id is handed out once
    TlmhostRun run = Tlmhost({"dict", "pagesizes", "--custom", "P"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out, false);
    ASSERT_EQ(lines.size(), 89u);
    std::vector<std::string> cells = Cells(lines.back());
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[1], "custom_size[Photo]");
    EXPECT_EQ(cells[2], "100000");
    EXPECT_EQ(cells[3], "150000");
    EXPECT_EQ(cells[4], "mm");
    EXPECT_EQ(cells[5], "PSTE_USER_CUSTOM");
    // The installation's data model gave the first id to the default paper size, which this
    // model does not offer and so keeps as a custom one.
    EXPECT_EQ(cells[6], "10001");
    EXPECT_EQ(cells[10], "Photo");
  }
}

// The registry's database files under the root, each with its SHA-256 as sha256sum prints it.
std::string RegistryDigests(fs::path const& root) {
  std::vector<std::string> files;
  for (auto const& entry : fs::recursive_directory_iterator(root)) {
    std::string const name = entry.path().filename().string();
    if (entry.is_regular_file() && (name.size() > 3 && (name.ends_with(".db") || name.ends_with(".db-wal"))))
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> argv = {"sha256sum", "--"};
  argv.insert(argv.end(), files.begin(), files.end());
  return tlm::testing::RunTool(argv).value_or("sha256sum failed");
}

// A listing writes nothing: the stored custom size keeps having no form id, and the registry's
// database stays byte for byte as it was. (--custom hands the id out, as loading the user's sizes does.)
TEST_F(DictPageSizesCommand, AListingLeavesTheRegistryAsItWas) {
  if (!tlm::testing::RunTool({"sha256sum", "--version"}).has_value()) GTEST_SKIP() << "sha256sum is not installed";
  User user;
  CXString key(u"Talmo Custom Paper Sizes\\Photo");
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(key, CXString(u"WidthInThousandthsOfAMillimeter"), false, 150000, false));
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(key, CXString(u"LengthInThousandthsOfAMillimeter"), false, 100000, false));
  std::string const before = RegistryDigests(m_root.Path());
  ASSERT_NE(before.find("registry.db"), std::string::npos) << before;
  for (std::vector<std::string> const& listing :
       {std::vector<std::string>{"dict", "pagesizes", "P"}, std::vector<std::string>{"dict", "strings", "P"}}) {
    TlmhostRun run = Tlmhost(listing);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RegistryDigests(m_root.Path()), before) << listing[1];
  }
  // The size still has no form id: the first listing with --custom hands out the next one (the
  // installation's data model handed the first to the default paper size).
  TlmhostRun custom = Tlmhost({"dict", "pagesizes", "--custom", "P"});
  ASSERT_EQ(custom.exitCode, 0) << custom.err;
  EXPECT_NE(custom.out.find("\tcustom_size[Photo]\t100000\t150000\tin\tPSTE_USER_CUSTOM\t10001\t"), std::string::npos)
      << custom.out;
}

TEST_F(DictPageSizesCommand, WrongUsesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the first line of stderr
  } const cases[] = {
      {{"dict", "pagesizes"}, 2, "usage: tlmhost dict pagesizes PRINTER [--custom]"},
      {{"dict", "pagesizes", "P", "Q"}, 2, "usage: tlmhost dict pagesizes PRINTER [--custom]"},
      {{"dict", "pagesizes", "P", "--custom", "--custom"}, 2, "tlmhost dict: --custom is given twice"},
      {{"dict", "pagesizes", "--metric", "P"}, 2, "tlmhost dict: unknown option --metric"},
      {{"dict", "pagesizes", "Nowhere"}, 1, "tlmhost dict: cannot open printer 'Nowhere': The printer name is invalid."
       " No printer of that name is installed; `tlmhost printer list` lists them."},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err) << c.args.back();
  }
}
