// The passcode store on the sample printers that take secure jobs: the user's preferences take
// the passcode an earlier driver of the family kept into the store, and no output or registry
// database holds it in the clear.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "DataEncrypter.h"
#include "InstalledPackageTest.h"
#include "TlmhostRun.h"
#include "User.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

// Twelve digits, the longest secure-print passcode: no count, hash or time stamp holds it by chance.
constexpr char kPasscode[] = "604918273550";
constexpr char16_t kPasscodeText[] = u"604918273550";

/// Whether `bytes` hold the passcode as UTF-16 or as UTF-8 text, or as the hexadecimal digits of
/// either form (as sqlite3 dumps a blob).
bool HoldsClear(std::string const& bytes) {
  std::string wide, wideHex, narrowHex;
  for (char c : std::string(kPasscode)) {
    wide += {c, '\0'};
    wideHex += {'3', c, '0', '0'};
    narrowHex += {'3', c};
  }
  return bytes.find(kPasscode) != std::string::npos || bytes.find(wide) != std::string::npos ||
         bytes.find(wideHex) != std::string::npos || bytes.find(narrowHex) != std::string::npos;
}

/// One family's sample printer, where an earlier driver of the family kept the user's passcode,
/// the passcode kept there and how many entries the store then holds.
struct Case {
  char const* model;
  char16_t const* familyValue;
  char16_t const* kept;
  std::size_t entries;
};

void PrintTo(Case const& sample, std::ostream* out) { *out << sample.model; }

class SamplePasscodeStore : public tlm::testing::InstalledPackageTest<::testing::TestWithParam<Case>> {};

}  // namespace

// Each family that prints secure jobs: its sample printer offers the secure-print passcode (four
// to twelve digits) beside the saved job's, so its preferences reach the store; a passcode the
// family's earlier driver kept sealed is taken over into the store when it fits those limits.
TEST_P(SamplePasscodeStore, TheFamilysKeptPasscodeIsTakenIntoTheStoreAndNeverShown) {
  Case const& sample = GetParam();
  ASSERT_EQ(Tlmhost({"printer", "add", sample.model, "--model", sample.model}).exitCode, 0);
  ASSERT_TRUE(User(u"PrinterDriver")
                  .StoreUserDataBytesInRegistry(u"UserPreferenceVerticalFeature", sample.familyValue, false,
                                                DataEncrypter::EncryptString(sample.kept), true));

  TlmhostRun const preferences = Tlmhost({"model", "preferences", "list", sample.model});
  ASSERT_EQ(preferences.exitCode, 0) << preferences.err;
  std::vector<std::string> const lines = Lines(preferences.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "passcode-mode\t5") << "both passcodes, each with its own limits";
  EXPECT_FALSE(HoldsClear(preferences.out + preferences.err));

  // Read back: the store's entries, listed without the passcode.
  TlmhostRun const stored = Tlmhost({"user", "passcodes"});
  ASSERT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_EQ(Lines(stored.out).size(), sample.entries) << stored.out;
  EXPECT_FALSE(HoldsClear(stored.out + stored.err));

  // The printer's model holds the passcode in its settings; no listing shows it.
  TlmhostRun const settings = Tlmhost({"model", "settings", sample.model, "--plugin"});
  ASSERT_EQ(settings.exitCode, 0) << settings.err;
  EXPECT_FALSE(HoldsClear(settings.out + settings.err));

  // Nor does any registry database, dumped by sqlite3.
  int databases = 0;
  for (auto const& entry : fs::recursive_directory_iterator(m_root.Path())) {
    if (!entry.is_regular_file() || !entry.path().filename().string().ends_with(".db")) continue;
    ++databases;
    std::optional<std::string> const dump = tlm::testing::RunTool({"sqlite3", "-readonly", entry.path().string(), ".dump"});
    ASSERT_TRUE(dump) << entry.path();
    EXPECT_FALSE(HoldsClear(*dump)) << entry.path();
  }
  EXPECT_GE(databases, 2) << "the machine's registry and the user's hive";
}

INSTANTIATE_TEST_SUITE_P(Families, SamplePasscodeStore,
                         ::testing::Values(Case{"Talmo Model 22", u"PasscodeCv", kPasscodeText, 1},
                                           Case{"Talmo Model 33", u"PasscodeOlva", kPasscodeText, 1},
                                           Case{"Talmo Model 09", u"PasscodeMrv", kPasscodeText, 1},
                                           // Three digits are too short to be taken.
                                           Case{"Talmo Model 07", u"PasscodeMrv", u"604", 0}),
                         [](::testing::TestParamInfo<Case> const& info) {
                           std::string const model = info.param.model;
                           return "Model" + model.substr(model.size() - 2) + (info.param.entries ? "" : "TooShort");
                         });
