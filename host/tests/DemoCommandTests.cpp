// tlmhost demo, the package's main job, run as its own process on a fresh temporary root under an
// empty home: each step's output, the root removed (or kept with --keep), and nothing left in the
// home.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;

// The user's home and XDG folders: empty folders of the test, each variable given back.
class DemoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    home_ = root_.Path() / "home";
    fs::create_directories(home_);
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      if (char const* value = std::getenv(name)) saved_.emplace_back(name, value);
    setenv("HOME", home_.c_str(), 1);
    for (char const* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) unsetenv(name);
  }
  void TearDown() override {
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) unsetenv(name);
    for (auto const& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  static std::string After(std::string const& text, std::string const& lead) {
    auto const at = text.find(lead);
    if (at == std::string::npos) return {};
    return text.substr(at + lead.size(), text.find('\n', at) - at - lead.size());
  }
  tlm::testing::TempRoot root_;  // where the runs' output goes; the demo makes its own root
  fs::path home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DemoCommand, WalksTheMainJobOnBothLanguagesAndLeavesNothingBehind) {
  tlm::testing::TlmhostRun run = tlm::testing::RunTlmhost(root_.Path(), {"demo"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  for (char const* text : {
           "$ tlmhost install | head -2",
           "$ tlmhost watermark add-text CONFIDENTIAL --density 40 --rgb 200,0,0\nadded watermark ",
           // Each printer: added, the constraint's row named, the settings kept in the DEVMODE ...
           "$ tlmhost printer add \"Office PostScript\" --model \"Talmo Model 24\"\nadded printer Office PostScript",
           "$ tlmhost printer add \"Office PCL XL\" --model \"Talmo Model 31\"\nadded printer Office PCL XL",
           "(pendra#1)\ttlmd-ms-copies\t2", "(sorvik#1)\ttlmd-ms-copies\t2",
           "$ tlmhost devmode settings \"Office PCL XL\" tlmd-ms-copies=2 sides=two-sided-short-edge tlmd-watermark=",
           // ... a front cover chosen and kept ...
           "$ tlmhost devmode settings \"Office PCL XL\" tlmd-cover-options=cover-front-only\n",
           "tlmd-cover-options\tAVTE_OPTION\tspecified\tcover-front-only",
           // ... and in the printed job's ticket ...
           "ticket\t\\t\\t<cover-front syntax=\"collection\">",
           // ... a page exception in the job ticket, the DEVMODE through a print ticket and back, the
           // job printed and read back.
           "$ tlmhost model special-pages exception add \"Office PCL XL\" 2-3 sides=two-sided-long-edge --save-state ",
           "<lower-bound syntax=\"integer\">2</lower-bound>\n\t\t\t\t\t\t<upper-bound syntax=\"integer\">3</upper-bound>",
           "the DEVMODE from the ticket is equal to the printer's",
           "$ tlmhost job print \"Office PostScript\" --pages 3\nprinted job ",
           "language\tpostscript", "setup\tNumCopies=2", "setup\tTumble=true", "language\tpclxl",
           "sides=two-sided-short-edge\tside=back\tstream=TlMUserStream",
       })
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  EXPECT_EQ(run.out.find("NOT equal"), std::string::npos) << run.out;
  // Both jobs carry the maker's job ticket, which job show reads back.
  auto const ticket = run.out.find("ticket\t<jotf version=");
  ASSERT_NE(ticket, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ticket\t<jotf version=", ticket + 1), std::string::npos) << run.out;
  // Ghostscript drew the PostScript job's first page, outside the removed root.
  std::string const picture = After(run.out, "the first page drawn by Ghostscript: ");
  ASSERT_FALSE(picture.empty()) << run.out;
  EXPECT_TRUE(fs::is_regular_file(picture));
  EXPECT_GT(fs::file_size(picture), 1000u);
  std::error_code ec;
  fs::remove(picture, ec);
  std::string const demoRoot = After(run.out, "a fresh system root at ");
  ASSERT_FALSE(demoRoot.empty());
  EXPECT_FALSE(fs::exists(demoRoot)) << demoRoot;
  EXPECT_TRUE(fs::is_empty(home_)) << "the demo wrote into the user's home";
  EXPECT_EQ(tlm::testing::RunTlmhost(root_.Path(), {"demo", "--bogus"}).exitCode, 2);
}

TEST_F(DemoCommand, KeepKeepsTheRootWithThePicture) {
  tlm::testing::TlmhostRun run = tlm::testing::RunTlmhost(root_.Path(), {"demo", "--keep"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string const demoRoot = After(run.out, "a fresh system root at ");
  ASSERT_FALSE(demoRoot.empty());
  EXPECT_TRUE(fs::is_directory(demoRoot));
  EXPECT_EQ(After(run.out, "the first page drawn by Ghostscript: "), (fs::path(demoRoot) / "first-page.png").string());
  EXPECT_NE(run.out.find("Kept " + demoRoot), std::string::npos);
  std::error_code ec;
  fs::remove_all(demoRoot, ec);
  EXPECT_TRUE(fs::is_empty(home_));
}

}  // namespace
