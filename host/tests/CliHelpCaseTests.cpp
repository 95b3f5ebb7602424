// tlmhost's help as a newcomer meets it: every form of a command shown whole, and the first word
// of a group alone ("model", "device") listing the group's commands, as wrong use or, asked for
// with --help, as help.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

using tlm::testing::TlmhostRun;

class CliHelpCases : public ::testing::Test {
 protected:
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(root_.Path(), std::move(args)); }
  tlm::testing::TempRoot root_;
};

std::string FirstLine(std::string const& text) { return text.substr(0, text.find('\n')); }

std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Shown(std::vector<std::string> const& args) {
  std::string shown = "tlmhost";
  for (std::string const& arg : args) shown += " '" + arg + "'";
  return shown;
}

}  // namespace

// A command of several forms shows each form whole, with tlmhost and its name, in its help, in
// its wrong-use message and in tlmhost --help.
TEST_F(CliHelpCases, EachFormOfACommandShowsWhole) {
  std::vector<std::string> const forms = {
      "tlmhost model custom-size add PRINTER NAME WIDTH LENGTH [--inches]",
      "tlmhost model custom-size modify PRINTER NAME NEW_NAME WIDTH LENGTH [--inches]",
      "tlmhost model custom-size delete PRINTER NAME"};
  auto leading = [](std::string const& text, std::size_t count) {
    std::vector<std::string> lines = Lines(text);
    lines.resize(std::min(lines.size(), count));
    for (std::string& line : lines) line = line.substr(std::min(line.size(), std::size_t{7}));
    return lines;
  };
  TlmhostRun help = Tlmhost({"model", "custom-size", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(leading(help.out, 3), forms);
  TlmhostRun wrong = Tlmhost({"model", "custom-size"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(leading(wrong.err, 3), forms);
  TlmhostRun all = Tlmhost({"--help"});
  for (std::string const& form : forms) EXPECT_NE(all.out.find("\n  " + form + "\n"), std::string::npos) << form;
}

TEST_F(CliHelpCases, AGroupAloneListsItsCommands) {
  std::string const model =
      "usage: tlmhost model settings PRINTER [--capabilities] [--plugin] [--save-state FILE | --from-state FILE]";
  std::string const device = "usage: tlmhost device probe ADDRESS [--community C]";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // the first line of stdout
    std::string err;  // the first line of stderr
  } const cases[] = {
      {{"model"}, 2, "", model},
      {{"device"}, 2, "", device},
      {{"model", "--help"}, 0, model, ""},
      {{"model", "-h"}, 0, model, ""},
      {{"device", "--help"}, 0, device, ""},
      {{"device", "-h"}, 0, device, ""},
      {{"model", "nope"}, 2, "", "tlmhost model: unknown command 'nope'"},
      {{"device", "no\tpe\x1b[2J"}, 2, "", "tlmhost device: unknown command 'no\\tpe\\x1B[2J'"},
      // A command of the group still answers its own help.
      {{"model", "set", "--help"}, 0, "usage: tlmhost model set PRINTER PATH=VALUE... [--trace] [--from-state FILE] "
                                      "[--save-state FILE]", ""},
      {{"device", "jobs", "--help"}, 0, "usage: tlmhost device jobs PRINTER [--cancel N]", ""},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << Shown(c.args);
    EXPECT_EQ(FirstLine(run.out), c.out) << Shown(c.args);
    EXPECT_EQ(FirstLine(run.err), c.err) << Shown(c.args);
  }
}

// Every form of the group's commands that tlmhost --help lists is in the group's usage, in the
// same order, and nothing else is.
TEST_F(CliHelpCases, AGroupsUsageHoldsEveryFormTheHelpLists) {
  TlmhostRun help = Tlmhost({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  for (std::string const group : {"model", "device"}) {
    std::vector<std::string> forms;
    for (std::string const& line : Lines(help.out))
      if (line.rfind("  tlmhost " + group + " ", 0) == 0) forms.push_back(line.substr(2));
    ASSERT_GT(forms.size(), 5u) << group;
    TlmhostRun usage = Tlmhost({group, "--help"});
    ASSERT_EQ(usage.exitCode, 0) << group;
    std::vector<std::string> listed;
    for (std::string const& line : Lines(usage.out))
      if (line.rfind("usage: ", 0) == 0 || line.rfind("       ", 0) == 0) listed.push_back(line.substr(7));
    EXPECT_EQ(listed, forms) << group;
    EXPECT_NE(usage.out.find("\ntlmhost " + group + " COMMAND --help shows that command's usage"), std::string::npos)
        << usage.out;
    // Wrong use shows the same forms, on stderr.
    TlmhostRun bare = Tlmhost({group});
    EXPECT_EQ(bare.out, "") << group;
    EXPECT_EQ(bare.err, usage.out.substr(0, usage.out.find("\n\n") + 1)) << group;
  }
}

// A command whose name heads further commands ("printer" and "printer workflow", "dict" and
// "dict strings") names every form of them in its own help, as --help lists them.
TEST_F(CliHelpCases, ACommandsHelpNamesTheCommandsItHeads) {
  TlmhostRun help = Tlmhost({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  for (std::string const command : {"printer", "dict", "job"}) {
    SCOPED_TRACE(command);
    TlmhostRun own = Tlmhost({command, "--help"});
    ASSERT_EQ(own.exitCode, 0);
    std::vector<std::string> const lines = Lines(own.out);
    bool heads = false;
    for (std::string const& line : Lines(help.out)) {
      if (line.rfind("  tlmhost " + command + " ", 0) != 0) continue;
      // The command's own forms are in its usage; the others in the list that follows it.
      std::string const form = line.substr(2);
      bool const listed = std::find(lines.begin(), lines.end(), "  " + form) != lines.end() ||
                          std::find(lines.begin(), lines.end(), "usage: " + form) != lines.end() ||
                          std::find(lines.begin(), lines.end(), "       " + form) != lines.end();
      EXPECT_TRUE(listed) << form << "\n" << own.out;
      heads = heads || own.out.find("further " + command + " commands:") != std::string::npos;
    }
    EXPECT_TRUE(heads || command == "job") << own.out;
  }
}

// job's help, its wrong-use message and tlmhost --help show the same forms, and job print's form
// names every switch job print takes.
TEST_F(CliHelpCases, JobsHelpNamesEverySwitchOfJobPrint) {
  TlmhostRun const wrong = Tlmhost({"job"});
  EXPECT_NE(wrong.exitCode, 0);
  std::string const usage = FirstLine(wrong.err);
  TlmhostRun const help = Tlmhost({"job", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(FirstLine(help.out), usage);
  TlmhostRun const all = Tlmhost({"--help"});
  std::vector<std::string> const lines = Lines(all.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  " + usage.substr(std::string("usage: ").size())), lines.end())
      << usage;
  for (char const* part : {"--pages N", "--document NAME", "--devmode FILE", "--answers FILE", "--xps", "--ticket FILE",
                           "show PRINTER ID", "items PRINTER ID"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
}
