// The command reference (docs/tlmhost.md) and tlmhost --help name the same commands and the same
// switches: every command form and every switch in one is in the other.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

// The command of a synopsis line ("tlmhost printer data get|delete PRINTER ..."): its words up to
// the first that is no command word (an argument, an option, a bracket).
std::string CommandOf(std::string const& synopsis) {
  static std::regex const word("^[a-z][a-z0-9-]*(\\|[a-z][a-z0-9-]*)*$");
  std::istringstream in(synopsis);
  std::string first, command;
  in >> first;  // "tlmhost"
  for (std::string w; in >> w && std::regex_match(w, word);) command += (command.empty() ? "" : " ") + w;
  return command.empty() ? synopsis.substr(first.size() + 1, synopsis.find(' ', first.size() + 1) - first.size() - 1)
                         : command;
}

std::set<std::string> Switches(std::string const& text) {
  static std::regex const option("--[a-z][a-z0-9-]*");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

std::string Missing(std::set<std::string> const& from, std::set<std::string> const& in) {
  std::string missing;
  for (std::string const& item : from)
    if (!in.count(item)) missing += "  " + item + "\n";
  return missing;
}

TEST(CliDocs, TheReferenceAndTheHelpNameTheSameCommandsAndSwitches) {
  tlm::testing::TempRoot root;
  tlm::testing::TlmhostRun help = tlm::testing::RunTlmhost(root.Path(), {"--help"});
  ASSERT_EQ(help.exitCode, 0);
  std::set<std::string> helpCommands;
  for (std::string const& line : tlm::testing::Lines(help.out))
    if (line.rfind("  tlmhost ", 0) == 0) helpCommands.insert(CommandOf(line.substr(2)));

  std::ifstream file(std::string(TLM_SOURCE_DIR) + "/docs/tlmhost.md");
  ASSERT_TRUE(file) << "docs/tlmhost.md";
  std::stringstream docs;
  docs << file.rdbuf();
  std::set<std::string> docCommands;
  bool block = false;
  for (std::string const& line : tlm::testing::Lines(docs.str())) {
    if (line.rfind("```", 0) == 0) block = !block;
    else if (block && line.rfind("tlmhost ", 0) == 0) docCommands.insert(CommandOf(line));
  }
  ASSERT_GT(helpCommands.size(), 50u);
  EXPECT_EQ(Missing(helpCommands, docCommands), "") << "commands of --help missing from docs/tlmhost.md";
  EXPECT_EQ(Missing(docCommands, helpCommands), "") << "commands of docs/tlmhost.md that --help does not name";
  std::set<std::string> const helpSwitches = Switches(help.out), docSwitches = Switches(docs.str());
  EXPECT_EQ(Missing(helpSwitches, docSwitches), "") << "switches of --help missing from docs/tlmhost.md";
  EXPECT_EQ(Missing(docSwitches, helpSwitches), "") << "switches of docs/tlmhost.md that --help does not name";
}

}  // namespace
