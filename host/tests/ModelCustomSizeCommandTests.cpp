// tlmhost model custom-size: a size added, modified and deleted through the driver UI's events, as
// dict pagesizes --custom then shows the user's sizes, and the refused uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

class ModelCustomSizeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", "P", "--model", "Talmo Model 25"}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  // The user's custom sizes as dict pagesizes --custom lists them: name, width, length, units.
  std::vector<std::string> Sizes() {
    TlmhostRun run = Tlmhost({"dict", "pagesizes", "P", "--custom"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> sizes;
    std::size_t at = 0;
    while ((at = run.out.find("\tcustom_size[", at)) != std::string::npos) {
      std::size_t const end = run.out.find('\n', at);
      std::string line = run.out.substr(at + 1, end - at - 1);
      std::vector<std::string> cells;
      for (std::size_t start = 0, tab;; start = tab + 1) {
        tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
      }
      sizes.push_back(cells[0] + " " + cells[1] + " " + cells[2] + " " + cells[3]);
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
  EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[Photo] 150000 215900 mm"}));
  // Renamed and resized in inches: the old name is gone.
  TlmhostRun modify = Tlmhost({"model", "custom-size", "modify", "P", "Photo", "Card", "4", "6", "--inches"});
  ASSERT_EQ(modify.exitCode, 0) << modify.err;
  EXPECT_EQ(modify.out, "modified custom size Photo as Card\n");
  EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[Card] 101600 152400 in"}));
  TlmhostRun del = Tlmhost({"model", "custom-size", "delete", "P", "Card"});
  ASSERT_EQ(del.exitCode, 0) << del.err;
  EXPECT_EQ(Sizes(), std::vector<std::string>{});
}

TEST_F(ModelCustomSizeCommand, RefusedUsesChangeNothing) {
  ASSERT_EQ(Tlmhost({"model", "custom-size", "add", "P", "Keep", "100", "100"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } const cases[] = {
      {{"model", "custom-size", "delete", "P", "None"}, 1, "the current user has no custom size 'None'"},
      {{"model", "custom-size", "modify", "P", "None", "X", "10", "10"}, 1, "no custom size 'None'"},
      {{"model", "custom-size", "add", "P", "a\\b", "10", "10"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "add", "P", std::string(32, 'n'), "10", "10"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "add", "P", "Next Custom Form Id", "10", "10"}, 1, "cannot name a custom size"},
      {{"model", "custom-size", "add", "P", "Zero", "0", "10"}, 2, "a side must be a positive number"},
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
    EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[Keep] 100000 100000 mm"}));
  }
}

TEST_F(ModelCustomSizeCommand, ANameWithALeadingDashAfterTheEndOfOptions) {
  TlmhostRun add = Tlmhost({"model", "custom-size", "add", "P", "--", "-wide", "300", "200"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(Sizes(), (std::vector<std::string>{"custom_size[-wide] 200000 300000 mm"}));
}
