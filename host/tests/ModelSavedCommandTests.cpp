// tlmhost model saved on a printer of the sample model whose installation is complete: named
// settings saved, shared, unshared and deleted a process at a time, what the registry and the
// printer's data hold after each step, the defaults kept by context, and wrong uses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"

#include "SamplePrinterTest.h"
#include "TlmhostRun.h"

namespace {

using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

class ModelSavedCommand : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The printer's initialisation marks the installation complete, as the driver's does.
    ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "xInstallCompleted", "yes", "--type", "REG_SZ"}).exitCode, 0);
    // The user's key of the maker, which the driver's first use makes.
    ASSERT_EQ(Tlmhost({"reg", "add", "HKCU\\Software\\Talmo", "/f"}).exitCode, 0);
  }
  TlmhostRun Saved(std::string const& word, std::vector<std::string> rest) {
    std::vector<std::string> args{"model", "saved", word, kPrinter};
    args.insert(args.end(), rest.begin(), rest.end());
    return Tlmhost(args);
  }
  /// The binary values named `name` in a registry database, counted by sqlite3 over its own
  /// tables (names are stored as UTF-16 bytes): the user's hive, or the machine's (printer data).
  std::string StoredRows(bool userHive, std::string const& name) {
    std::filesystem::path const db = userHive ? m_root.Path() / "hives" / ("S-1-22-1-" + std::to_string(getuid())) /
                                                    "ntuser.db"
                                              : m_root.Path() / "registry.db";
    std::string hex;
    char const* digits = "0123456789ABCDEF";
    for (unsigned char c : name) {
      hex += {digits[c >> 4], digits[c & 15], '0', '0'};
    }
    std::optional<std::string> const count = tlm::testing::RunTool(
        {"sqlite3", "-readonly", db.string(), "SELECT count(*) FROM key_values WHERE type = 3 AND name = X'" + hex + "'"});
    return count ? tlm::testing::Chomp(*count) : "sqlite3 failed";
  }
  /// Whether the user's named settings of the printer's product hold a value `name`.
  bool PersonalHolds(std::string const& name) {
    TlmhostRun const run = Tlmhost({"reg", "query", "HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\NamedSettings", "/s"});
    return run.out.find("    " + name + "    REG_BINARY") != std::string::npos;
  }
};

}  // namespace

// Each step is a process of its own; the listing and the stores follow every step.
TEST_F(ModelSavedCommand, NamedSettingsAreSavedSharedAndDeleted) {
  struct Step {
    std::string word;
    std::vector<std::string> rest;
    std::vector<std::string> lines;
    bool personalStored;
    bool sharedStored;
  } const steps[] = {
      {"save", {"Duplex"}, {"context\tapplication", "personal\tDuplex\tselected", "stored-defaults\tnone",
                            "active-defaults\tstandard"}, true, false},
      {"share", {"Duplex"}, {"context\tapplication", "personal\tDuplex\t-", "shared\tDuplex\t-",
                             "stored-defaults\tnone", "active-defaults\tstandard"}, true, true},
      {"delete", {"Duplex"}, {"context\tapplication", "shared\tDuplex\t-", "stored-defaults\tnone",
                              "active-defaults\tstandard"}, false, true},
      {"unshare", {"Duplex"}, {"context\tapplication", "personal\tDuplex\t-", "stored-defaults\tnone",
                               "active-defaults\tstandard"}, true, false},
      {"rename", {"Duplex", "duplex"}, {"context\tapplication", "personal\tduplex\tselected", "stored-defaults\tnone",
                                        "active-defaults\tstandard"}, false, false},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(step.word);
    TlmhostRun const run = Saved(step.word, [&] {
      std::vector<std::string> rest = step.rest;
      rest.insert(rest.end(), {"--app", "winword.exe"});
      return rest;
    }());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), step.lines);
    EXPECT_EQ(PersonalHolds("Duplex"), step.personalStored);
    // The same seen from outside: the user's hive and the machine's registry, read by sqlite3.
    if (tlm::testing::RunTool({"sqlite3", "-version"})) {
      EXPECT_EQ(StoredRows(true, "Duplex"), step.personalStored ? "1" : "0");
      EXPECT_EQ(StoredRows(false, "Duplex"), step.sharedStored ? "1" : "0");
    }
  }
  EXPECT_TRUE(PersonalHolds("duplex"));
}

// OK keeps the defaults of the context: the administrator's in the printer's data, the user's
// in the user's key of the printer.
TEST_F(ModelSavedCommand, DefaultsAreKeptWhereTheirContextKeepsThem) {
  ASSERT_EQ(Saved("defaults", {"admin"}).exitCode, 0);
  EXPECT_NE(Tlmhost({"printer", "data", "list", kPrinter}).out.find("AdminDocDefaults\tREG_BINARY"), std::string::npos);
  TlmhostRun const user = Saved("defaults", {"user"});
  ASSERT_EQ(user.exitCode, 0) << user.err;
  EXPECT_EQ(Lines(user.out).back(), "active-defaults\toverridden");
  TlmhostRun const list = Saved("list", {"--app", "winword.exe"});
  EXPECT_NE(list.out.find("stored-defaults\tadministrator,user\n"), std::string::npos) << list.out;
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\Talmo Model 31", "/v", "UserDefaults"})
                .exitCode,
            0);
}

TEST_F(ModelSavedCommand, WrongUseChangesNothing) {
  struct Case {
    std::vector<std::string> args;
  } const cases[] = {
      {{"model", "saved", "load", kPrinter, "Nothing"}},
      {{"model", "saved", "defaults", kPrinter, "everyone"}},
      {{"model", "saved", "rename", kPrinter, "Only"}},
      {{"model", "saved", "save", kPrinter, ""}},
      {{"model", "saved", "list", "No Such Printer"}},
      {{"model", "saved", "save", kPrinter, "X", "--app", "a/b.exe"}},
  };
  for (Case const& c : cases) {
    TlmhostRun const run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args[2];
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_FALSE(PersonalHolds("X"));
}

// The stores name their values without regard to case: a name that differs from a saved one only
// in case is that stored setting, saved over under the name as now written, and listed once;
// loading finds it by either spelling.
TEST_F(ModelSavedCommand, ANameDifferingOnlyInCaseIsTheSameStoredSetting) {
  ASSERT_EQ(Saved("save", {"Mine", "--app", "winword.exe"}).exitCode, 0);
  TlmhostRun const again = Saved("save", {"MINE", "--app", "winword.exe"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Lines(again.out), (std::vector<std::string>{"context\tapplication", "personal\tMINE\tselected",
                                                         "stored-defaults\tnone", "active-defaults\tstandard"}));
  EXPECT_TRUE(PersonalHolds("MINE"));
  EXPECT_FALSE(PersonalHolds("Mine"));
  if (tlm::testing::RunTool({"sqlite3", "-version"})) {
    EXPECT_EQ(StoredRows(true, "MINE"), "1");
    EXPECT_EQ(StoredRows(true, "Mine"), "0");
  }
  for (char const* name : {"MINE", "Mine"}) {
    TlmhostRun const load = Saved("load", {name, "--app", "winword.exe"});
    EXPECT_EQ(load.exitCode, 0) << name << ": " << load.err;
  }
  // A listing that names one stored setting once, after a new process enumerates the store.
  EXPECT_EQ(Lines(Saved("list", {"--app", "winword.exe"}).out),
            (std::vector<std::string>{"context\tapplication", "personal\tMINE\t-", "stored-defaults\tnone",
                                      "active-defaults\tstandard"}));
}

// Loading a shared setting whose stored bytes another process deleted or damaged loads nothing,
// and says so and why: the command fails, and the state it was to save stays as it was.
TEST_F(ModelSavedCommand, LoadingASettingWhoseStoreIsGoneOrDamagedSaysNothingWasLoaded) {
  std::string const state = (m_root.Path() / "saved.state").string();
  ASSERT_EQ(Saved("save", {"Duplex", "--app", "winword.exe"}).exitCode, 0);
  ASSERT_EQ(Saved("share", {"Duplex", "--app", "winword.exe"}).exitCode, 0);
  ASSERT_EQ(Saved("delete", {"Duplex", "--app", "winword.exe", "--save-state", state}).exitCode, 0);
  std::string const before = tlm::testing::ReadWholeFile(state);
  std::string const key = "NamedSettings\\QKAV";
  struct Case {
    std::vector<std::string> change;
    std::string reason;
  } const cases[] = {
      {{"printer", "data", "set", kPrinter, "Duplex", "0102030405060708", "--type", "REG_BINARY", "--key", key},
       "its stored settings are damaged"},
      {{"printer", "data", "set", kPrinter, "Duplex", "", "--type", "REG_BINARY", "--key", key},
       "no settings are stored under its name"},
  };
  for (Case const& c : cases) {
    TlmhostRun const changed = Tlmhost(c.change);
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    TlmhostRun const load =
        Saved("load", {"Duplex", "--app", "winword.exe", "--from-state", state, "--save-state", state});
    EXPECT_EQ(load.exitCode, 1) << c.reason;
    EXPECT_EQ(load.out, "");
    EXPECT_EQ(load.err, "tlmhost model saved: nothing was loaded: the shared setting 'Duplex': " + c.reason + "\n");
    EXPECT_TRUE(tlm::testing::ReadWholeFile(state) == before) << c.reason;
  }
  // Deleted from the printer before the model was built, the setting is not offered at all.
  ASSERT_EQ(Tlmhost({"printer", "data", "delete", kPrinter, "Duplex", "--key", key}).exitCode, 0);
  TlmhostRun const gone = Saved("load", {"Duplex", "--app", "winword.exe", "--from-state", state});
  EXPECT_EQ(gone.exitCode, 2);
  EXPECT_EQ(gone.err.rfind("tlmhost model saved: there is no saved setting 'Duplex'", 0), 0u) << gone.err;
}

// Loading selects the setting in the listing, as the dialog's list selects it before it loads.
TEST_F(ModelSavedCommand, LoadingSelectsTheSetting) {
  std::string const state = (m_root.Path() / "selected.state").string();
  ASSERT_EQ(Saved("save", {"Mine", "--app", "winword.exe", "--save-state", state}).exitCode, 0);
  ASSERT_EQ(Saved("save", {"Other", "--app", "winword.exe", "--from-state", state, "--save-state", state}).exitCode, 0);
  TlmhostRun const load = Saved("load", {"Mine", "--app", "winword.exe", "--from-state", state, "--save-state", state});
  ASSERT_EQ(load.exitCode, 0) << load.err;
  EXPECT_EQ(Lines(load.out), (std::vector<std::string>{"context\tapplication", "personal\tMine\tselected",
                                                        "personal\tOther\t-", "stored-defaults\tnone",
                                                        "active-defaults\tstandard"}));
  EXPECT_EQ(Lines(Saved("list", {"--app", "winword.exe", "--from-state", state}).out), Lines(load.out));
}

// Renaming a setting onto the name of another, in any case, would store one over the other:
// it is refused and both stay; renaming a setting to its own name in another case renames it.
TEST_F(ModelSavedCommand, RenamingOntoAnotherSettingsNameIsRefused) {
  ASSERT_EQ(Saved("save", {"Mine", "--app", "winword.exe"}).exitCode, 0);
  ASSERT_EQ(Saved("save", {"Other", "--app", "winword.exe"}).exitCode, 0);
  for (char const* name : {"MINE", "Mine"}) {
    TlmhostRun const rename = Saved("rename", {"Other", name, "--app", "winword.exe"});
    EXPECT_EQ(rename.exitCode, 2) << name;
    EXPECT_EQ(rename.out, "");
    EXPECT_EQ(rename.err.rfind("tlmhost model saved: there is a saved setting 'Mine' already", 0), 0u) << rename.err;
  }
  EXPECT_TRUE(PersonalHolds("Mine"));
  EXPECT_TRUE(PersonalHolds("Other"));
  EXPECT_EQ(Lines(Saved("list", {"--app", "winword.exe"}).out),
            (std::vector<std::string>{"context\tapplication", "personal\tMine\t-", "personal\tOther\t-",
                                      "stored-defaults\tnone", "active-defaults\tstandard"}));
  TlmhostRun const own = Saved("rename", {"Other", "OTHER", "--app", "winword.exe"});
  ASSERT_EQ(own.exitCode, 0) << own.err;
  EXPECT_TRUE(PersonalHolds("OTHER"));
  EXPECT_FALSE(PersonalHolds("Other"));
}
