// A printer whose rows never settle, of a product the test packs and installs in its own root: a
// Morvane model whose device also keeps jobs until a hold time, on which the family's rows and the
// common job-ticket rows disagree about the hold time. Its model and every change end at the
// engine's run limit (exit 4), name the rows given up on, and save no state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "FixtureProduct.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Held Desk";
class FixtureProductRunLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    // The product data of the Morvane sample models, Model 09's document offering hold times.
    fs::path const source = tlm::testing::CopySampleProduct(m_root.Path(), "QKBP");
    fs::path const document = source / "QKBP/V5.0/QKBP/Model09.vcdl";
    std::string text = tlm::testing::ReadWholeFile(document);
    std::size_t const features = text.find("    </tlmd-job>\n");
    std::size_t const end = text.find("  </capabilities-attributes>");
    ASSERT_NE(features, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    text.insert(end,
                "    <job-hold-until syntax=\"1setOf\" type=\"values\">\n"
                "      <value syntax=\"keyword\">indefinite</value>\n"
                "      <value syntax=\"keyword\">no-hold</value>\n"
                "    </job-hold-until>\n");
    text.insert(features, "      <value syntax=\"keyword\">job-hold-until</value>\n");
    std::ofstream(document, std::ios::binary | std::ios::trunc) << text;

    fs::path const package = tlm::testing::PackProduct(m_root.Path(), source);
    ASSERT_FALSE(package.empty()) << "tlmpack packs the fixture product";
    TlmhostRun const installed = Tlmhost({"install", "--from", package.string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", "Talmo Model 09"}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  tlm::testing::TempRoot m_root;
};

}  // namespace

// The printer's job never settles: building its model reports the limit (exit 4) and saves no
// state; a change made on it is undone as a whole, its trace naming each row given up on.
TEST_F(FixtureProductRunLimit, AJobOfItsDeviceEndsAtTheRunLimitAndSavesNothing) {
  fs::path const state = m_root.Path() / "held.state";
  std::string const rows = "the constraints did not settle: Constraint (CommonZVTK#13), Constraint (CommonZVTK#14), "
                           "Constraint (Morvane#23), Constraint (Morvane#24) reached the limit of 50 runs in one change\n";
  auto const numberless = [](std::string const& text) {
    return std::regex_replace(text, std::regex("Constraint #[0-9]+ "), "Constraint ");
  };
  TlmhostRun const settings = Tlmhost({"model", "settings", kPrinter, "--save-state", state.string()});
  EXPECT_EQ(settings.exitCode, 4) << settings.err;
  EXPECT_EQ(numberless(settings.err), "tlmhost model settings: " + rows + "tlmhost model settings: no state was saved\n");
  EXPECT_FALSE(fs::exists(state)) << "no state is saved of a model that did not settle";

  TlmhostRun const run = Tlmhost({"model", "set", kPrinter, "tlmd-job-type=hold-job", "--trace", "--save-state", state.string()});
  EXPECT_EQ(run.exitCode, 4) << run.err;
  EXPECT_EQ(numberless(run.err),
            "tlmhost model set: " + rows + "tlmhost model set: the change was undone; the settings are as they were\n");
  std::size_t limited = 0;
  for (std::string const& line : Lines(run.out)) limited += line.rfind("trace\t26012\tlimit\tConstraint #", 0) == 0;
  EXPECT_EQ(limited, 4u) << run.out;
  EXPECT_FALSE(fs::exists(state)) << "no state is saved of a change that did not settle";
}
