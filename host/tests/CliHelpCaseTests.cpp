// tlmhost's help as a newcomer meets it: every form of a command shown whole.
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

std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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
