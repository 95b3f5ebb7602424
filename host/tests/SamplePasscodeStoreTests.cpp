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
/// the passcode kept there and whether the store takes it.
struct Case {
  char const* model;
  char const* queue;  ///< the printer's name
  char16_t const* familyValue;
  char16_t const* kept;
  bool taken;
};

constexpr Case kCases[] = {// Three digits are too short to be taken.
                           Case{"Talmo Model 07", "Talmo Model 07", u"PasscodeMrv", u"604", false},
                           Case{"Talmo Model 22", "Talmo Model 22", u"PasscodeCv", kPasscodeText, true},
                           // A name whose registry key holds a slash.
                           Case{"Talmo Model 33", "Floor 2/East Wing", u"PasscodeOlva", kPasscodeText, true},
                           Case{"Talmo Model 09", "Talmo Model 09", u"PasscodeMrv", kPasscodeText, true}};
/// From this case on the user keeps one passcode per printer.
constexpr std::size_t kFirstPerPrinter = 2;

using SamplePasscodeStore = tlm::testing::InstalledPackageTest<>;

/// The cells of a `user passcodes` line: index, name, the printers that use it, time.
std::vector<std::string> Cells(std::string const& line) {
  std::vector<std::string> cells;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
    cells.push_back(line.substr(from, tab - from));
  cells.push_back(line.substr(from));
  return cells;
}

}  // namespace

// Each family that prints secure jobs: its sample printer offers the secure-print passcode (four
// to twelve digits) beside the saved job's, so its preferences reach the store; a passcode the
// family's earlier driver kept sealed is taken over into the store when it fits those limits.
// All the printers belong to one user on one root. The first take-over makes the single passcode
// of a user who chose nothing; the user then keeps one passcode per printer, and each
// later printer takes its own entry: each printer keeps its own link to its entry, and the store
// answers for each printer by its name.
TEST_F(SamplePasscodeStore, TheFamilysKeptPasscodeIsTakenIntoTheStoreAndNeverShown) {
  for (Case const& sample : kCases) {
    SCOPED_TRACE(sample.queue);
    if (&sample == &kCases[kFirstPerPrinter]) {
      ASSERT_TRUE(User(u"PrinterDriver").StoreUserDataLongInRegistry(u"UserPreferenceVerticalFeature",
                                                                      u"PasscodeManagement", false, 1, true));
    }
    ASSERT_EQ(Tlmhost({"printer", "add", sample.queue, "--model", sample.model}).exitCode, 0);
    ASSERT_TRUE(User(u"PrinterDriver")
                    .StoreUserDataBytesInRegistry(u"UserPreferenceVerticalFeature", sample.familyValue, false,
                                                  DataEncrypter::EncryptString(sample.kept), true));

    TlmhostRun const preferences = Tlmhost({"model", "preferences", "list", sample.queue});
    ASSERT_EQ(preferences.exitCode, 0) << preferences.err;
    std::vector<std::string> const lines = Lines(preferences.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "passcode-mode\t5") << "both passcodes, each with its own limits";
    EXPECT_FALSE(HoldsClear(preferences.out + preferences.err));

    // Read back: the printer's entry, listed without the passcode, linked to this printer alone.
    TlmhostRun const stored = Tlmhost({"user", "passcodes", "--printer", sample.queue});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    std::vector<std::string> const entries = Lines(stored.out);
    ASSERT_EQ(entries.size(), sample.taken ? 1u : 0u) << stored.out;
    if (sample.taken) {
      std::vector<std::string> const cells = Cells(entries[0]);
      ASSERT_EQ(cells.size(), 4u) << entries[0];
      EXPECT_EQ(cells[2], sample.queue) << "the printers linked to the entry";
    }
    EXPECT_FALSE(HoldsClear(stored.out + stored.err));

    // The printer's model holds the passcode in its settings; no listing shows it.
    TlmhostRun const settings = Tlmhost({"model", "settings", sample.queue, "--plugin"});
    ASSERT_EQ(settings.exitCode, 0) << settings.err;
    EXPECT_FALSE(HoldsClear(settings.out + settings.err));
    // The plug-in's model, and the host's own, both name the printer the store links.
    TlmhostRun const hosts = Tlmhost({"model", "settings", sample.queue});
    ASSERT_EQ(hosts.exitCode, 0) << hosts.err;
    for (TlmhostRun const* listing : {&settings, &hosts}) {
      std::vector<std::string> named;
      for (std::string const& line : Lines(listing->out))
        if (line.starts_with("tlmd-printer-name\t")) named.push_back(Cells(line).at(3));
      EXPECT_EQ(named, std::vector<std::string>{sample.queue}) << listing->out;
    }
  }

  // Each printer that took a passcode is linked to an entry of its own; none to "unspecified".
  TlmhostRun const all = Tlmhost({"user", "passcodes"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  std::vector<std::string> linked;
  for (std::string const& line : Lines(all.out)) {
    std::vector<std::string> const cells = Cells(line);
    ASSERT_EQ(cells.size(), 4u) << line;
    linked.push_back(cells[2]);
  }
  EXPECT_EQ(linked, (std::vector<std::string>{"Talmo Model 22", "Floor 2/East Wing", "Talmo Model 09"})) << all.out;
  EXPECT_FALSE(HoldsClear(all.out + all.err));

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
