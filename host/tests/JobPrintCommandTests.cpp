// tlmhost job print: pages printed through a device context of a sample printer as an application
// prints them, the driver's document events leaving their items on the job; wrong use and
// failures answered without output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SamplePrinterTest.h"

namespace {

using tlm::testing::Lines;

class JobPrintCommand : public tlm::testing::SamplePrinterTest {};

// The document name stays one whole name, quotes and all; the driver's start and end of the
// document leave the watermark and LAN-fax markers and the printing program's name.
TEST_F(JobPrintCommand, PrintsPagesAndTheDriverSeesTheDocument) {
  auto const printed = Tlmhost({"job", "print", kPrinter, "--pages", "2", "--document", "a \"b\" c"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_EQ(printed.out, std::string("printed job 1 of 2 pages to ") + kPrinter + "\n");
  auto const list = Tlmhost({"job", "list", kPrinter});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  ASSERT_EQ(Lines(list.out).size(), 1u);
  EXPECT_EQ(Lines(list.out)[0].rfind("1\ta \"b\" c\t", 0), 0u) << list.out;
  auto const items = Tlmhost({"job", "items", kPrinter, "1"});
  ASSERT_EQ(items.exitCode, 0) << items.err;
  std::vector<std::string> const lines = Lines(items.out);
  auto has = [&](std::string const& line) {
    for (std::string const& l : lines)
      if (l == line) return true;
    return false;
  };
  EXPECT_TRUE(has("12\t4\t" + std::to_string(0xB8B4ACDEu))) << items.out;  // ended: the end marker
  EXPECT_TRUE(has("19\t4\t" + std::to_string(0x474B5321u))) << items.out;  // the LAN-fax start marker
  EXPECT_TRUE(has("33\t16\ttlmhost")) << items.out;                        // the printing program
}

TEST_F(JobPrintCommand, WrongUseAndFailuresPrintNothing) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } const cases[] = {
      {{"job", "print"}, 2},
      {{"job", "print", kPrinter, "--pages", "0"}, 2},
      {{"job", "print", kPrinter, "--pages", "10000"}, 2},
      {{"job", "print", kPrinter, "--pages", "two"}, 2},
      {{"job", "print", kPrinter, "--pages", "1", "--pages", "2"}, 2},
      {{"job", "print", kPrinter, "--copies", "2"}, 2},
      {{"job", "print", "No Such Printer"}, 1},
      {{"job", "print", kPrinter, "--devmode", "missing.bin"}, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.args.size() > 3 ? c.args[3] : c.args.back());
    auto const run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(Lines(Tlmhost({"job", "list", kPrinter}).out).size(), 0u);  // no job was left behind
}

}  // namespace
