// tlmhost job print: pages printed through a device context of a sample printer as an application
// prints them, the driver's document events leaving their items on the job; wrong use and
// failures answered without output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SamplePrinterTest.h"

namespace {

using tlm::testing::Lines;

class JobPrintCommand : public tlm::testing::SamplePrinterTest {
 protected:
  /// Prints a job of two pages on `printer` and checks what the driver left on the job.
  void ExpectPrintedWithTheDriversItems(std::string const& printer);
  /// The tracker's records in the test's root, waited for until `count` are there (at most 20 s).
  std::vector<std::vector<std::string>> TrackerRecords(std::size_t count) {
    std::vector<std::vector<std::string>> records;
    for (int wait = 0; wait < 200; ++wait) {
      records.clear();
      for (auto const& entry : std::filesystem::recursive_directory_iterator(m_root.Path()))
        if (entry.path().filename() == "tlmjobtKq.args") records = Parse(tlm::testing::ReadWholeFile(entry.path()));
      if (records.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return records;
  }
  /// Records as the tracker writes them: the number of arguments, then a line each.
  static std::vector<std::vector<std::string>> Parse(std::string const& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> const lines = Lines(text);
    for (std::size_t i = 0; i < lines.size();) {
      std::size_t const count = std::stoul(lines[i++]);
      if (i + count > lines.size()) break;  // a record still being written
      records.emplace_back(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + count));
      i += count;
    }
    return records;
  }
};

// The document name stays one whole name, quotes and all; the driver's start and end of the
// document leave the watermark and LAN-fax markers and the printing program's name, on a PCL XL
// and on a PostScript sample printer alike.
TEST_F(JobPrintCommand, PrintsPagesAndTheDriverSeesTheDocument) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PostScript Desk", "--model", "Talmo Model 24"}).exitCode, 0);
  for (std::string const& printer : {std::string(kPrinter), std::string("PostScript Desk")}) {
    SCOPED_TRACE(printer);
    ExpectPrintedWithTheDriversItems(printer);
  }
}

void JobPrintCommand::ExpectPrintedWithTheDriversItems(std::string const& printer) {
  auto const printed = Tlmhost({"job", "print", printer, "--pages", "2", "--document", "a \"b\" c"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  // Job numbers are the spooler's, counted over every printer.
  std::string const job = tlm::testing::PrintedJob(printed.out);
  EXPECT_EQ(printed.out, "printed job " + job + " of 2 pages to " + printer + "\n");
  auto const list = Tlmhost({"job", "list", printer});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  ASSERT_EQ(Lines(list.out).size(), 1u);
  EXPECT_EQ(Lines(list.out)[0].rfind(job + "\ta \"b\" c\t", 0), 0u) << list.out;
  auto const items = Tlmhost({"job", "items", printer, job});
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

// The settings a user keeps as their own (without --default) reach that user's next job from its
// start, before the printer's own kept settings.
TEST_F(JobPrintCommand, TheUsersOwnKeptSettingsReachTheirJobs) {
  auto identificationItem = [&]() -> std::string {
    auto const printed = Tlmhost({"job", "print", kPrinter});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = tlm::testing::PrintedJob(printed.out);
    for (std::string const& line : Lines(Tlmhost({"job", "items", kPrinter, job}).out))
      if (line.rfind("42\t", 0) == 0) return line;
    return {};
  };
  auto const global = Tlmhost({"devmode", "settings", kPrinter, "copies=2", "--default"});
  ASSERT_EQ(global.exitCode, 0) << global.err;
  EXPECT_EQ(identificationItem(), "") << "no identification line asked for";
  auto const kept = Tlmhost({"devmode", "settings", kPrinter, "tlmd-job-identification=print-id-all-pages"});
  ASSERT_EQ(kept.exitCode, 0) << kept.err;
  EXPECT_NE(identificationItem().find("Document Name: Document"), std::string::npos) << "the user's kept setting";
}

// The tracker starts for a job an interactive program prints, one argument a value whatever the
// document's name holds: the printer, the job's key (the user's, padded), the document, the
// device's address (none on a printer port). A program that may not show windows starts none.
TEST_F(JobPrintCommand, JobTrackerGetsEveryValueAsOneArgument) {
  ASSERT_EQ(Tlmhost({"job", "print", kPrinter, "--document", "quiet"}).exitCode, 0);
  std::ofstream(m_root.Path() / "profile.ini", std::ios::app) << "[ui]\ninteractive=on\n";
  for (char const* document : {"a \"b\" c", "-x; rm -rf ~ `id` $HOME"}) {
    auto const printed = Tlmhost({"job", "print", kPrinter, "--document", document});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
  }
  std::vector<std::vector<std::string>> const records = TrackerRecords(2);
  ASSERT_EQ(records.size(), 2u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i].size(), 4u);
    EXPECT_EQ(records[i][0], kPrinter);
    EXPECT_EQ(records[i][1].substr(0, 1), "8");
    EXPECT_EQ(records[i][1].size(), 1u + 39u + 8u) << records[i][1];
    EXPECT_EQ(records[i][3], "");
  }
  // The two jobs in either order: each tracker runs on its own.
  std::vector<std::string> documents = {records[0][2], records[1][2]};
  std::sort(documents.begin(), documents.end());
  EXPECT_EQ(documents, (std::vector<std::string>{"-x; rm -rf ~ `id` $HOME", "a \"b\" c"}));
}

// The tracker follows the device at the address the job's DEVMODE names, unless the DEVMODE
// says that address is of the kind the tracker cannot reach (4); then the printer's own address,
// none on a printer port.
TEST_F(JobPrintCommand, JobTrackerFollowsTheAddressTheDevmodeNames) {
  if (!tlm::testing::RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  std::ofstream(m_root.Path() / "profile.ini", std::ios::app) << "[ui]\ninteractive=on\n";
  std::string const base = (m_root.Path() / "base.dm").string();
  ASSERT_EQ(Tlmhost({"devmode", "show", kPrinter, "--out", base}).exitCode, 0);
  struct Case {
    char const* kind;
    char const* address;
  } const cases[] = {{"1", "10.1.2.3"}, {"4", ""}};
  std::size_t records = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string const file = (m_root.Path() / (std::string("addressed") + c.kind + ".dm")).string();
    ASSERT_TRUE(tlm::testing::RunTool({"python3", TLM_SOURCE_DIR "/host/tests/DevmodeReader.py", "addressed", base, file, c.kind}));
    auto const printed = Tlmhost({"job", "print", kPrinter, "--devmode", file, "--document", c.kind});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    std::vector<std::vector<std::string>> const tracked = TrackerRecords(++records);
    ASSERT_EQ(tracked.size(), records);
    bool found = false;
    for (std::vector<std::string> const& record : tracked) {
      if (record.size() != 4 || record[2] != c.kind) continue;
      found = true;
      EXPECT_EQ(record[3], c.address);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(JobPrintCommand, WrongUseAndFailuresPrintNothing) {
  std::string const badAnswers = Write("bad answers", "passcode\t1017=2468\tok\nprinter\tok\n").string();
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
      {{"job", "print", kPrinter, "--answers", ""}, 2},
      {{"job", "print", kPrinter, "--answers", "missing.txt"}, 1},
      {{"job", "print", kPrinter, "--answers", badAnswers}, 1},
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
