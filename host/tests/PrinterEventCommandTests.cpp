// tlmhost printer event and driver upgrade, and printer add --model preparing a printer through the
// initialise event: what the plug-in writes into a sample model's printer data, what deleting
// removes, a model its INI file does not map, and the command lines' errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"

namespace {

using tlm::testing::Lines;
using tlm::testing::SamplePrinterTest;
namespace fs = std::filesystem;

constexpr char kKey[] = "HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\Talmo Model 31";

/// The bytes of a binary value as printer data get and reg query show it (pairs of hex digits).
std::string FromHex(std::string const& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

class PrinterEventCommandTest : public SamplePrinterTest {
 protected:
  /// The printer data value `name` of the sample printer as printer data get shows it, "" when missing.
  std::string Data(std::string const& name, std::string const& printer = kPrinter) {
    auto run = Tlmhost({"printer", "data", "get", printer, name});
    if (run.exitCode != 0) return "";
    return run.out.empty() ? run.out : run.out.substr(0, run.out.size() - 1);
  }
};

// What the initialise event leaves: the INI file's "Defs" values and their list, the model id
// mapped from the driver's name, the install time, the base driver's facts and a completed install.
TEST_F(PrinterEventCommandTest, AddingAPrinterOfAModelInitialisesItThroughTheDriver) {
  EXPECT_EQ(Data("xProdUID"), "QKAV");
  EXPECT_EQ(Data("xPDL"), "pclxl");
  EXPECT_EQ(Data("Defs"), "xProdUID\\0xPDL");
  EXPECT_EQ(Data("xModelId"), "Talmo Model 31");
  EXPECT_EQ(Data("xModelVersion"), "1");
  EXPECT_NE(Data("txInstallTimeHi"), "");
  EXPECT_NE(Data("txInstallTimeLo"), "");
  EXPECT_EQ(Data("xBaseDriverCaps").size(), 16u);
  EXPECT_EQ(Data("xInstallCompleted"), "yes");
  EXPECT_EQ(Data("xUPDCurrentModel"), "Talmo Model 31");
}

// Installing a printer passes every installation state in order, as another process watching the
// registry sees it: sqlite3 journals each write of the state value in the database itself.
TEST_F(PrinterEventCommandTest, InstallationPassesEveryStateInOrder) {
  if (!tlm::testing::RunTool({"sqlite3", "-version"})) GTEST_SKIP() << "sqlite3 is not installed";
  std::string const db = (m_root.Path() / "registry.db").string();
  std::string name;  // the value's name as the database keeps it: UTF-16 bytes
  for (char c : std::string("xInstallCompleted")) name += std::string(1, c) + '\0';
  std::string hex;
  for (unsigned char c : name) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", c);
    hex += two;
  }
  std::string const watch =
      "CREATE TABLE state_journal(id INTEGER PRIMARY KEY, data BLOB);"
      "CREATE TRIGGER state_inserted AFTER INSERT ON key_values WHEN new.name = X'" + hex +
      "' BEGIN INSERT INTO state_journal(data) VALUES(new.data); END;"
      "CREATE TRIGGER state_updated AFTER UPDATE ON key_values WHEN new.name = X'" + hex +
      "' BEGIN INSERT INTO state_journal(data) VALUES(new.data); END;";
  ASSERT_TRUE(tlm::testing::RunTool({"sqlite3", db, watch}));
  ASSERT_EQ(Tlmhost({"printer", "add", "Journalled", "--model", kPrinter}).exitCode, 0);
  std::optional<std::string> const journal =
      tlm::testing::RunTool({"sqlite3", "-readonly", db, "SELECT hex(data) FROM state_journal ORDER BY id"});
  ASSERT_TRUE(journal);
  std::vector<std::string> states;
  for (std::string const& line : Lines(*journal)) {
    std::string text;  // UTF-16 of ASCII letters, zero-terminated
    for (std::size_t at = 0; at + 4 <= line.size(); at += 4) {
      char const c = static_cast<char>(std::stoi(line.substr(at, 2), nullptr, 16));
      if (c) text += c;
    }
    states.push_back(text);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"Phase1Started", "Phase1Done", "Phase2ADone", "Phase2BDone", "yes"}));
  EXPECT_EQ(Data("xInstallCompleted", "Journalled"), "yes");
}

// The initialise event builds the data model once over the printer's DEVMODE and stores what it
// wrote as the printer's own: the stored DEVMODE, taken from the database by sqlite3 and read by
// the independent python reader, carries the model's settings and the ICM method in its private part.
TEST_F(PrinterEventCommandTest, InitialisingStoresThePrintersDevmodeWrittenByTheDataModel) {
  if (!tlm::testing::RunTool({"sqlite3", "-version"}) || !tlm::testing::RunTool({"python3", "-c", "pass"}))
    GTEST_SKIP() << "sqlite3 and python3 are needed for this test";
  std::string hex;  // the spooler's value name, as UTF-16 bytes
  for (char c : std::string("Default DevMode")) {
    char two[5];
    std::snprintf(two, sizeof two, "%02X00", static_cast<unsigned char>(c));
    hex += two;
  }
  std::string const file = (m_root.Path() / "stored devmode.bin").string();
  ASSERT_TRUE(tlm::testing::RunTool({"sqlite3", "-readonly", (m_root.Path() / "registry.db").string(),
                                     "SELECT writefile('" + file + "', data) FROM key_values WHERE name = X'" + hex +
                                         "'"}));
  std::optional<std::string> const read =
      tlm::testing::RunTool({"python3", TLM_SOURCE_DIR "/host/tests/DevmodeReader.py", "read", file});
  ASSERT_TRUE(read);
  std::vector<std::string> const lines = Lines(*read);
  auto has = [&lines](std::string const& start) {
    return std::any_of(lines.begin(), lines.end(), [&](std::string const& line) { return line.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has("plugin\tvalid\tyes")) << *read;
  EXPECT_TRUE(has("plugin\tproperty\t1\t")) << "the model's settings: " << *read;
  EXPECT_TRUE(has("plugin\tproperty\t19\t4\t04000000")) << "the ICM method: " << *read;
}

// A package whose INI file does not map the model: the event fails, and so does the add, which
// leaves no printer behind.
TEST_F(PrinterEventCommandTest, AModelTheIniFileDoesNotMapAddsNoPrinter) {
  fs::path package = m_root.Path() / "package copy";
  fs::copy(TLM_DRIVER_PACKAGE_DIR, package, fs::copy_options::recursive);
  std::ofstream(package / "tQKAVKq5.ini", std::ios::binary)
      << "[Defs]\r\nxProdUID=QKAV\r\n[ModelNames]\r\nxModelName1=Another Model\r\n[ModelIds]\r\nxModelId1=QKZZ\r\n";
  ASSERT_EQ(Tlmhost({"install", "--from", package.string()}).exitCode, 0);
  auto add = Tlmhost({"printer", "add", "Unmapped", "--model", "Talmo Model 32"});
  EXPECT_EQ(add.exitCode, 1);
  EXPECT_EQ(add.out, "");
  EXPECT_NE(add.err.find("failed the event"), std::string::npos) << add.err;
  EXPECT_EQ(Tlmhost({"printer", "list"}).out.find("Unmapped"), std::string::npos);
}

TEST_F(PrinterEventCommandTest, EveryEventIsSentByName) {
  for (char const* event : {"cache-refresh", "attributes-changed", "add-connection", "initialize", "user-install",
                            "cache-delete", "delete-connection", "delete"}) {
    SCOPED_TRACE(event);
    auto run = Tlmhost({"printer", "event", event, kPrinter, "--no-ui"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("sent ") + event + " to printer " + kPrinter + "\n");
  }
}

// Deleting the printer removes the user's per-printer keys; a cache refresh of an extracted
// product cabinet changes nothing.
TEST_F(PrinterEventCommandTest, DeleteRemovesThePrintersKeysAndARefreshLeavesTheData) {
  ASSERT_EQ(Tlmhost({"reg", "add", std::string(kKey) + "\\MergedDms", "/v", "x", "/d", "1"}).exitCode, 0);
  std::string before = Tlmhost({"printer", "data", "list", kPrinter}).out;
  ASSERT_EQ(Tlmhost({"printer", "event", "cache-refresh", kPrinter}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"printer", "data", "list", kPrinter}).out, before);
  ASSERT_EQ(Tlmhost({"printer", "event", "delete", kPrinter, "--no-ui"}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"reg", "query", kKey}).exitCode, 1);
}

TEST_F(PrinterEventCommandTest, CommandLineErrors) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    char const* error;
  } const cases[] = {
      {{"printer", "event", "reboot", kPrinter}, 2, "unknown printer event 'reboot'"},
      {{"printer", "event", "delete"}, 2, "takes an event and a printer name"},
      {{"printer", "event", "delete", kPrinter, "--no-ui", "--no-ui"}, 2, "--no-ui is given twice"},
      {{"printer", "event", "delete", kPrinter, "--force"}, 2, "unknown option --force"},
      {{"printer", "event", "delete", "No Such Printer"}, 1, "cannot open printer 'No Such Printer'"},
      {{"driver", "upgrade", "No Such Driver"}, 1, "cannot upgrade driver 'No Such Driver'"},
      {{"driver", "upgrade"}, 2, "usage: tlmhost driver"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
}

// A user's own install of the printer keeps the user's defaults of the printer: the settings of
// the printer's DEVMODE with the administrator's document defaults (from the configuration
// folder) over them. The stored state is read by the independent attribute-bytes reader: every
// setting of the user's defaults in which the administrator's differ from them stands as the
// administrator's once they are given.
TEST_F(PrinterEventCommandTest, AUsersInstallKeepsTheUsersDefaultsWithTheAdministratorsOverThem) {
  if (!tlm::testing::RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  auto userDefaults = [&](std::string const& name) {
    auto run = Tlmhost({"reg", "query", kKey, "/v", "UserDefaults"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string const marker = "REG_BINARY    ";
    std::size_t const at = run.out.find(marker);
    if (at == std::string::npos) return fs::path();
    std::string const hex = run.out.substr(at + marker.size(), run.out.find('\n', at) - at - marker.size());
    return Write(name, FromHex(hex));
  };
  // Whatever the printer's own install left for this user goes first.
  Tlmhost({"reg", "delete", kKey, "/v", "UserDefaults", "/f"});
  ASSERT_NE(Tlmhost({"reg", "query", kKey, "/v", "UserDefaults"}).exitCode, 0);
  auto install = Tlmhost({"printer", "event", "user-install", kPrinter, "--no-ui"});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  fs::path const without = userDefaults("without.bin");
  ASSERT_FALSE(without.empty());

  // The administrator's defaults: two-sided, kept in the configuration folder.
  std::string const state = (m_root.Path() / "two-sided.state").string();
  ASSERT_EQ(Tlmhost({"model", "set", kPrinter, "sides=two-sided-long-edge", "--save-state", state}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"model", "saved", "defaults", kPrinter, "admin", "--from-state", state}).exitCode, 0);
  std::string const admin = Data("AdminDocDefaults");
  ASSERT_FALSE(admin.empty());
  std::string const adminBytes = FromHex(admin);
  // Only the configuration folder's files say what the administrator wants here.
  ASSERT_EQ(Tlmhost({"printer", "data", "delete", kPrinter, "AdminDocDefaults"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"reg", "add", "HKLM\\Software\\Talmo\\PrinterDriver\\V5.0\\Configuration", "/v",
                     "RepositoryUNCPath", "/d", "C:\\Repo", "/f"})
                .exitCode,
            0);
  fs::create_directories(m_root.Path() / "c" / "Repo");
  char const* const compare = R"(
import json, sys
sys.path.insert(0, sys.argv[1])
import abdecode
def settings(path):
    data = open(path, "rb").read()
    item = abdecode.read_persistent(abdecode.Reader(data))
    return {json.dumps(r["id"], sort_keys=True): json.dumps(r["value"], sort_keys=True)
            for r in item["abns"]["namespaces"]["1"]}
admin, without, with_ = settings(sys.argv[2]), settings(sys.argv[3]), settings(sys.argv[4])
wanted = [k for k in admin if k in without and without[k] != admin[k]]
print("wanted", len(wanted))
for k in wanted:
    if with_.get(k) != admin[k]: print("lost", k, admin[k], with_.get(k))
)";
  // The administrator's defaults of the queue, of the model (the driver) or of the product family.
  std::string const queue = std::string(kPrinter) + ".que", model = std::string(kPrinter) + ".mdl";
  for (std::string const& file : {queue, model, std::string("QKAV.fam")}) {
    SCOPED_TRACE(file);
    // The user's defaults of the round before would be the starting point of this one.
    ASSERT_EQ(Tlmhost({"reg", "delete", kKey, "/v", "UserDefaults", "/f"}).exitCode, 0);
    fs::path const defaults = Write("c/Repo/" + file, adminBytes);
    install = Tlmhost({"printer", "event", "user-install", kPrinter, "--no-ui"});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    fs::path const with = userDefaults("with.bin");
    ASSERT_FALSE(with.empty());
    std::optional<std::string> const result =
        tlm::testing::RunTool({"python3", "-c", compare, TLM_SOURCE_DIR "/utilities/attributebytes/tests",
                               defaults.string(), without.string(), with.string()});
    ASSERT_TRUE(result);
    std::vector<std::string> const lines = Lines(*result);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0], "wanted 0") << "the administrator's two-sided default differs from the user's without it";
    EXPECT_EQ(lines.size(), 1u) << *result;
    fs::remove(defaults);
  }

  // A damaged file of the administrator's fails the event and leaves the user's defaults as they were.
  std::string const kept = Tlmhost({"reg", "query", kKey, "/v", "UserDefaults"}).out;
  for (std::string const& damaged : {adminBytes.substr(0, 60), std::string(120, 'x')}) {
    Write("c/Repo/" + std::string(kPrinter) + ".que", damaged);
    install = Tlmhost({"printer", "event", "user-install", kPrinter, "--no-ui"});
    EXPECT_EQ(install.exitCode, 1);
    EXPECT_NE(install.err.find("failed the event"), std::string::npos) << install.err;
    EXPECT_EQ(Tlmhost({"reg", "query", kKey, "/v", "UserDefaults"}).out, kept);
  }

  // What is not a file where the administrator's file belongs is no defaults: a FIFO nobody
  // writes, a folder, a link to an endless device. The event neither waits nor reads forever.
  fs::path const planted = m_root.Path() / "c" / "Repo" / queue;
  for (std::string const kind : {"fifo", "folder", "link"}) {
    SCOPED_TRACE(kind);
    fs::remove_all(planted);
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0);
    }
    if (kind == "folder") fs::create_directory(planted);
    if (kind == "link") fs::create_symlink("/dev/zero", planted);
    ASSERT_EQ(Tlmhost({"reg", "delete", kKey, "/v", "UserDefaults", "/f"}).exitCode, 0);
    install = Tlmhost({"printer", "event", "user-install", kPrinter, "--no-ui"});
    EXPECT_EQ(install.exitCode, 0) << install.err;
    EXPECT_EQ(Tlmhost({"reg", "query", kKey, "/v", "UserDefaults"}).exitCode, 0);
  }
  fs::remove_all(planted);
}

// The upgrade reaches each printer of the driver, which takes a new install time; others are not told.
TEST_F(PrinterEventCommandTest, DriverUpgradeTellsEachPrinterOfTheDriver) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Second 31", "--model", kPrinter}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "add", "Other 32", "--model", "Talmo Model 32"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", "Other 32", "txInstallTimeLo", "7", "--type", "REG_DWORD"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "txInstallTimeLo", "7", "--type", "REG_DWORD"}).exitCode, 0);
  auto run = Tlmhost({"driver", "upgrade", kPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto lines = Lines(run.out);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"upgraded printer Second 31", std::string("upgraded printer ") + kPrinter}));
  EXPECT_NE(Data("txInstallTimeLo"), "7");
  EXPECT_EQ(Data("txInstallTimeLo", "Other 32"), "7");
}

}  // namespace
