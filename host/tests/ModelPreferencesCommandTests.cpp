// tlmhost model preferences: the user's preferences in the plug-in's model of a sample printer,
// changed as the user interface changes them and stored by its OK only, read back with reg query.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

// The same string is the installed printer's name and the model it is made from, as SetUp passes
// it for both.
constexpr char kPrinter[] = "Talmo Model 31";
constexpr char kKey[] = "HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\UserPreferenceVerticalFeature";

// Commands of one test share m_root, so a later one sees what an earlier one stored there.
class ModelPreferencesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so nothing is installed and the test body does not
    // run.
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  // Gives all that follows the name and its tab on the first matching line. The tab in the prefix
  // keeps a name from matching a longer one that starts with it, and "(none)" tells a missing line
  // from an empty value.
  std::string Line(std::string const& out, std::string const& name) {
    for (std::string const& line : tlm::testing::Lines(out))
      if (line.rfind(name + "\t", 0) == 0) return line.substr(name.size() + 1);
    return "(none)";
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(ModelPreferencesCommand, ChangesAreStoredByOkOnly) {
  TlmhostRun run = Tlmhost({"model", "preferences", "list", kPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Line(run.out, "tlmd-device-bidi-refresh-rate"), "5");
  EXPECT_EQ(Line(run.out, "tlmd-named-paper-list-preference"), "named-paper-printer");
  // The printer prints secure and saved jobs, whose passcodes follow the same rules: one passcode
  // serves both.
  EXPECT_EQ(Line(run.out, "passcode-mode"), "4");
  std::string const shownUnits = Line(run.out, "tlmd-units");
  // The target depends on the unit shown, so the later set is a real change whichever unit the
  // printer starts with.
  std::string const otherUnits = shownUnits == "drv-units-inches" ? "drv-units-millimeters" : "drv-units-inches";

  run = Tlmhost({"model", "preferences", "set", kPrinter, "tlmd-device-bidi-refresh-rate=30"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Line(run.out, "tlmd-device-bidi-refresh-rate"), "30");
  EXPECT_EQ(Tlmhost({"reg", "query", kKey, "/v", "RefreshRate"}).exitCode, 1) << "no OK, nothing stored";

  // The refresh rate is given again because the run without --ok left nothing behind for this one
  // to store.
  run = Tlmhost({"model", "preferences", "set", kPrinter, "tlmd-device-bidi-refresh-rate=30", "tlmd-units=" + otherUnits, "--ok"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = Tlmhost({"reg", "query", kKey});
  // reg query prints a REG_DWORD in hexadecimal: 30 is 0x1e.
  EXPECT_NE(run.out.find("RefreshRate    REG_DWORD    0x1e"), std::string::npos) << run.out;
  // The leading newline and indent tie the match to a value named exactly Unit, not one whose name
  // merely ends so.
  EXPECT_NE(run.out.find(otherUnits == "drv-units-inches" ? "\n    Unit    REG_DWORD    0x1d44" : "\n    Unit    REG_DWORD    0x1d43"),
            std::string::npos)
      << run.out;
  run = Tlmhost({"model", "preferences", "list", kPrinter});
  EXPECT_EQ(Line(run.out, "tlmd-units"), otherUnits) << "the stored unit comes back";
  EXPECT_EQ(Line(run.out, "tlmd-device-bidi-refresh-rate"), "30");
}

TEST_F(ModelPreferencesCommand, WrongUseIsRefused) {
  std::vector<std::vector<std::string>> const cases = {
      {"model", "preferences", "list"},
      {"model", "preferences", "list", kPrinter, "--ok"},
      {"model", "preferences", "set", kPrinter},
      {"model", "preferences", "set", kPrinter, "copies=2"},  // no preference
      {"model", "preferences", "set", kPrinter, "tlmd-units"},
      {"model", "preferences", "show", kPrinter},
  };
  for (auto const& args : cases) {
    TlmhostRun const run = Tlmhost(args);
    // Exit code 2 with empty stdout is expected even for copies=2, which is well formed but names
    // no preference.
    EXPECT_EQ(run.exitCode, 2) << args.back() << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
