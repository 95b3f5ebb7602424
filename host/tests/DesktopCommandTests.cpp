// The phonebook file association on the desktop: a printer of the fax model tells only the system
// root's own desktop, naming the editor the install put into the driver folder; tlmhost desktop
// install tells the user's own desktop, and the program its entry's Exec names runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "FolderListing.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::RunTlmhost;
using tlm::testing::TlmhostRun;

// The program of a desktop entry's Exec line, read as the desktop entry format quotes it: the
// string escapes of the file first (\\ is one backslash), then the argument's quoting.
std::string ExecProgram(std::string const& entry) {
  auto const at = entry.find("\nExec=");
  if (at == std::string::npos) return {};
  std::string const line = entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
  std::string unescaped;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ++i;
    unescaped += line[i];
  }
  if (unescaped.empty() || unescaped[0] != '"') return unescaped.substr(0, unescaped.find(' '));
  std::string program;
  for (std::size_t i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
    if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
    program += unescaped[i];
  }
  return program;
}

// The user's home and XDG folders are empty folders of the test; each variable is given back.
class DesktopCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    home_ = root_.Path() / "home";
    fs::create_directories(home_);
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
      if (char const* value = std::getenv(name)) saved_.emplace_back(name, value);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_DIRS", (root_.Path() / "no system data").c_str(), 1);
  }
  void TearDown() override {
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) unsetenv(name);
    for (auto const& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return RunTlmhost(root_.Path(), std::move(args)); }

  tlm::testing::TempRoot root_;
  fs::path home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DesktopCommand, ThePrinterTellsTheRootsDesktopAndTheUserAsksForTheirOwn) {
  // Nothing to name before the install: a clear refusal, and nothing written.
  TlmhostRun early = Tlmhost({"desktop", "install"});
  EXPECT_EQ(early.exitCode, 1);
  EXPECT_NE(early.err.find("the phonebook editor is not installed"), std::string::npos) << early.err;
  EXPECT_EQ(early.out, "");
  ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  TlmhostRun add = Tlmhost({"printer", "add", "Fax Desk", "--model", "Talmo Model 33"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(tlm::testing::PathsBelow(home_), std::vector<std::string>()) << "the printer wrote into the user's home";

  // The root's own desktop names the driver folder's editor, which is there and runs.
  fs::path rootEntry;
  for (auto const& entry : fs::recursive_directory_iterator(root_.Path() / "desktop"))
    if (entry.path().filename() == "talmo-phonebook.desktop") rootEntry = entry.path();
  ASSERT_FALSE(rootEntry.empty()) << "no desktop entry in the system root";
  std::string const rootProgram = ExecProgram(tlm::testing::ReadWholeFile(rootEntry));
  EXPECT_NE(rootProgram.find("tlmfaxbook.exe"), std::string::npos) << rootProgram;
  EXPECT_EQ(tlm::testing::RunTool({rootProgram, "--version"}).value_or("(failed)"), "tlmfaxbook 1.0.0\n");

  TlmhostRun desktop = Tlmhost({"desktop", "install"});
  ASSERT_EQ(desktop.exitCode, 0) << desktop.err;
  fs::path const entry = home_ / ".local" / "share" / "applications" / "talmo-phonebook.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry)) << desktop.out;
  EXPECT_EQ(desktop.out.substr(0, desktop.out.find('\n')), entry.string());
  EXPECT_EQ(tlm::testing::RunTool({"desktop-file-validate", entry.string()}).value_or("(failed)"), "");
  std::string const program = ExecProgram(tlm::testing::ReadWholeFile(entry));
  ASSERT_TRUE(fs::path(program).is_absolute()) << program;
  EXPECT_EQ(program.find(root_.Path().string()), std::string::npos) << "the entry must outlive the root: " << program;
  EXPECT_EQ(tlm::testing::RunTool({program, "--version"}).value_or("(failed)"), "tlmfaxbook 1.0.0\n");
  EXPECT_TRUE(fs::is_regular_file(home_ / ".local" / "share" / "mime" / "packages" / "talmo-phonebook.xml"));
  EXPECT_EQ(Tlmhost({"desktop", "install", "extra"}).exitCode, 2);
}

}  // namespace
