// tlmhost devmode show on a PCL and a PostScript printer of the sample models: the default, a
// foreign DEVMODE converted, one of the driver's own merged, each written with --out and read
// back by a python3 reader of the layout of its own; DEVMODE files that lie about their sizes.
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

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;

struct SamplePrinter {
  char const* name;
  char const* module;
};
constexpr SamplePrinter kPrinters[] = {{"Talmo Model 31", "unidrvui.dll"}, {"Talmo Model 24", "ps5ui.dll"}};

class DevmodeShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    for (SamplePrinter const& printer : kPrinters)
      ASSERT_EQ(Tlmhost({"printer", "add", printer.name, "--model", printer.name}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return RunTlmhost(root_.Path(), std::move(args)); }
  std::string File(std::string const& name) { return (root_.Path() / name).string(); }
  // The python reader with `args`; its output, lines.
  static std::vector<std::string> Python(std::vector<std::string> args) {
    args.insert(args.begin(), {"python3", TLM_SOURCE_DIR "/host/tests/DevmodeReader.py"});
    auto out = RunTool(args);
    EXPECT_TRUE(out) << "the python reader failed";
    return Lines(out ? *out : "");
  }
  static std::vector<std::string> Lines(std::string const& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Shows the DEVMODE with `args` written to `out`; every line the reader finds in the file is
  // one the command showed. The command's lines.
  std::vector<std::string> ShowAndReadBack(std::vector<std::string> args, std::string const& out) {
    args.insert(args.begin(), {"devmode", "show"});
    args.insert(args.end(), {"--out", out});
    TlmhostRun run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> shown = Lines(run.out);
    for (std::string const& line : Python({"read", out}))
      EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << "not shown: " << line << "\n" << run.out;
    return shown;
  }
  static bool Has(std::vector<std::string> const& lines, std::string const& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  TempRoot root_;
};

TEST_F(DevmodeShowTest, ShowsTheDefaultAConvertedAndAMergedDevmodeAsThePythonReaderReadsThem) {
  for (SamplePrinter const& printer : kPrinters) {
    SCOPED_TRACE(printer.name);
    std::string const base = File(std::string(printer.module) + ".default");
    std::vector<std::string> shown = ShowAndReadBack({printer.name}, base);
    EXPECT_TRUE(Has(shown, std::string("driver\tmodule\t") + printer.module));
    // The printer's DEVMODE as its installation stored it: the data model's settings in the
    // plug-in's part.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](std::string const& line) { return line.rfind("plugin\tproperty\t1\t", 0) == 0; }))
        << "the settings of the printer's data model";
    EXPECT_TRUE(Has(shown, "plugin\tvalid\tyes"));
    EXPECT_TRUE(Has(shown, "public\tdmICMMethod\t4"));
    EXPECT_TRUE(Has(shown, "public\tdmSpecVersion\t0x0401"));

    // Another driver's DEVMODE: its public fields taken, its plug-in part (all its extra bytes)
    // converted, the rest the driver's own.
    std::string const foreign = File("foreign.dm");
    Python({"foreign", foreign});
    shown = ShowAndReadBack({printer.name, "--in", foreign}, File("converted.dm"));
    EXPECT_TRUE(Has(shown, "public\tdmSize\t220"));
    EXPECT_TRUE(Has(shown, "public\tdmSpecVersion\t0x0401"));
    EXPECT_TRUE(Has(shown, "public\tdmOrientation\t2"));
    EXPECT_TRUE(Has(shown, "public\tdmCopies\t2"));
    EXPECT_TRUE(Has(shown, "plugin\tproperty\t22\t8\t6500740068003000"));

    // One of the driver's own, changed: merged whole, the ICM method that travelled in the
    // plug-in's part back in its public field.
    std::string const changed = File("changed.dm");
    Python({"changed", base, changed});
    shown = ShowAndReadBack({printer.name, "--in", changed}, File("merged.dm"));
    EXPECT_TRUE(Has(shown, "public\tdmOrientation\t2"));
    EXPECT_TRUE(Has(shown, "public\tdmICMMethod\t3"));
    EXPECT_FALSE(Has(shown, "plugin\tproperty\t19\t4\t03000000"));
    bool secondOption = Has(shown, "driver\toption\tOutputBin\tUpper");
    EXPECT_TRUE(secondOption);
  }
}

// A plug-in part filled to its last byte by properties cannot take the merge's settings beside
// them: the merge makes room (the filler goes) and the settings are in the part, as the python
// reader finds them, with a valid checksum.
TEST_F(DevmodeShowTest, AFullPluginPartTakesTheMergesSettings) {
  for (SamplePrinter const& printer : kPrinters) {
    SCOPED_TRACE(printer.name);
    std::string const base = File(std::string(printer.module) + ".base"), full = File("full.dm");
    ShowAndReadBack({printer.name}, base);
    Python({"full", base, full});
    ASSERT_TRUE(Has(Python({"read", full}), "plugin\tcount\t1"));
    ShowAndReadBack({printer.name, "--in", full}, File("merged.dm"));
    std::vector<std::string> const read = Python({"read", File("merged.dm")});
    EXPECT_TRUE(Has(read, "plugin\tvalid\tyes"));
    bool settings = false, filler = false;
    for (std::string const& line : read) {
      settings = settings || line.rfind("plugin\tproperty\t1\t", 0) == 0;
      filler = filler || line.rfind("plugin\tproperty\t100\t", 0) == 0;
    }
    EXPECT_TRUE(settings) << "the merge's settings are kept";
    EXPECT_FALSE(filler);
  }
}

// Files that are no DEVMODE fail with the file named and nothing shown; --user without a
// DEVMODE of the user fails; --in with --global is wrong use.
TEST_F(DevmodeShowTest, RefusesFilesThatAreNoDevmode) {
  std::string const whole = File("whole.dm");
  ASSERT_EQ(Tlmhost({"devmode", "show", kPrinters[0].name, "--out", whole}).exitCode, 0);
  std::ifstream in(whole, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    char const* name;
    std::string content;
  } const cases[] = {
      {"empty", ""},
      {"cut in the public part", bytes.substr(0, 60)},
      {"cut in the plug-in part", bytes.substr(0, 400)},
      {"dmSize beyond the public part", [&] {
         std::string b = bytes;
         b[68] = static_cast<char>(0xFF);
         return b;
       }()},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string const file = File("bad.dm");
    std::ofstream(file, std::ios::binary) << c.content;
    TlmhostRun run = Tlmhost({"devmode", "show", kPrinters[0].name, "--in", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("bad.dm is no DEVMODE"), std::string::npos) << run.err;
  }
  TlmhostRun user = Tlmhost({"devmode", "show", kPrinters[0].name, "--user"});
  EXPECT_EQ(user.exitCode, 1);
  EXPECT_NE(user.err.find("no DEVMODE of this user"), std::string::npos) << user.err;
  EXPECT_EQ(Tlmhost({"devmode", "show", kPrinters[0].name, "--global", "--in", whole}).exitCode, 2);
  EXPECT_EQ(Tlmhost({"devmode", "show", kPrinters[0].name, "--global", "--user"}).exitCode, 2);
}

}  // namespace
}  // namespace tlm::testing
